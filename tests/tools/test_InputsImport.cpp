// Words in from a desktop: inputs read and added as the window does it, a new word list's table
// made from them with the scores they carry.
#include "common/Errors.h"
#include "store/TTableDBF.h"
#include "tools/import/InputsImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class InputsImportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    SystemPath Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return SystemPath(f.fileName());
    }

    // The table's field names, then each record's texts but the counter's, "|" between.
    static QStringList Table(const QString &path)
    {
        TTableDBF t;
        t.setTableName(path);
        t.open();
        QStringList fields;
        for (int f = 0; f < t.fieldCount(); ++f)
            fields << t.fieldName(f);
        QStringList out{fields.join(u',')};
        for (int row = 0; row < t.recordCount(); ++row) {
            QStringList texts;
            for (int f = 1; f < t.fieldCount(); ++f)
                texts << t.rowFieldText(row, f);
            out << texts.join(u'|');
        }
        return out;
    }
};

const QString kListFields = QStringLiteral("Counter,Word,Description,Score");
const QString kWordFields = QStringLiteral("Counter,Word,Description");

} // namespace

TEST_F(InputsImportTest, ANewListFromADictKeepsItsScores)
{
    const SystemPath dict = Write(QStringLiteral("cryptic.dict"), "OAK;5;a tree\nELM;;shade\nASH;-2\n");
    const QString list = dir.filePath(QStringLiteral("cryptic.db"));
    const InputsImportReport report = AddInputs(list, ReadInputs({dict}, ReadOptions()));
    EXPECT_EQ(report.added, 3);
    EXPECT_TRUE(report.readyError.isEmpty()) << report.readyError.toStdString();
    EXPECT_EQ(Table(list), (QStringList{kListFields, "OAK|a tree|5", "ELM|shade|", "ASH||-2"}));

    // Added to again: the scores of a scored input go in, a plain one's records get none, and a
    // record the list holds stays out whatever its score.
    const SystemPath more = Write(QStringLiteral("more.dict"), "OAK;9;a tree\nYEW;3\n");
    const SystemPath plain = Write(QStringLiteral("plain.txt"), "FIR\tconifer\n");
    const InputsImportReport again = AddInputs(list, ReadInputs({more, plain}, ReadOptions()));
    EXPECT_EQ(again.added, 2);
    EXPECT_EQ(again.duplicates, 1);
    EXPECT_EQ(Table(list),
              (QStringList{kListFields, "OAK|a tree|5", "ELM|shade|", "ASH||-2", "YEW||3", "FIR|conifer|"}));
}

// However the reading comes to be scored, the scores reach a new list; a list read otherwise, and
// the own table, keep the word table's fields.
TEST_F(InputsImportTest, ScoredReadingCarriesTheScoresIntoANewList)
{
    ReadOptions told;
    told.scored = Scored::Yes;
    ReadOptions minimum;
    minimum.minScore = 5;
    ReadOptions toldNot;
    toldNot.scored = Scored::No;
    const struct {
        const char *name;
        const char *file;
        QByteArray bytes;
        ReadOptions options;
        const char *table;
        QStringList expected;
    } cases[] = {
        {"told", "a.txt", "OAK;5\nELM;7\n", told, "a.db", {kListFields, "OAK||5", "ELM||7"}},
        {"a minimum",
         "b.txt",
         "OAK;5\nELM;4\nYEW;9;tree\n",
         minimum,
         "b.db",
         {kListFields, "OAK||5", "YEW|tree|9"}},
        {"by its shape",
         "c.txt",
         "OAK;5;a tree\nELM;7\n",
         ReadOptions(),
         "c.db",
         {kListFields, "OAK|a tree|5", "ELM||7"}},
        {"numbers kept as clues",
         "d.txt",
         "OAK;5\nELM;7\n",
         ReadOptions(),
         "d.db",
         {kWordFields, "OAK|5", "ELM|7"}},
        {"told not", "e.dict", "OAK;5\nELM;7\n", toldNot, "e.db", {kWordFields, "OAK|5", "ELM|7"}},
        {"word and clue", "f.txt", "OAK;a tree\n", ReadOptions(), "f.db", {kWordFields, "OAK|a tree"}},
        {"the own table",
         "g.dict",
         "OAK;5\nELM;7\n",
         ReadOptions(),
         "own/kwirdel.db",
         {kWordFields, "OAK|", "ELM|"}},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("own")));
    for (const auto &c : cases) {
        const SystemPath input = Write(QLatin1String(c.file), c.bytes);
        const QString table = dir.filePath(QLatin1String(c.table));
        const InputsImportReport report = AddInputs(table, ReadInputs({input}, c.options));
        EXPECT_EQ(report.added, c.expected.size() - 1) << c.name;
        EXPECT_EQ(Table(table), c.expected) << c.name;
    }
}
