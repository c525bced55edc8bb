/*
 * Tests the model behind the word lists without a window: its rows, the changes it makes to the
 * settings file, and the table files it creates or deletes. Row 0 is the own table and the lists
 * follow from row 1, so row n matches the entries Filen, Namen, Onn and MinScoren. A change is
 * checked in the model, in the settings file and by the count of the changed signal; a refused or
 * failed one must leave these as they were. The later tests deal with files: which tables a
 * removal may delete, how a new table is named, and what is left when adding a list ends early.
 */
#include "support/WordListsFolder.h"

#include "common/Errors.h"
#include "search/WordListsModel.h"
#include "tools/import/InputsImport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Used for several tables, so that a count of 2 points to one of them.
const QList<Row> kFrench = {{"CHAT", "Animal domestique"}, {"CHIEN", "Meilleur ami"}};

// The model is built on the first use of model(), after SetUp has run, so a test can replace the
// settings before that. A test that changes the settings later has to reset model_ to have them
// read again.
class WordListsModelTest : public WordListsFolder {
protected:
    // Three lists: two in the lists folder and one beside the own table, the second one off.
    void SetUp() override
    {
        makeList("lists/french.db", kFrench);
        makeList("lists/names.db", {{"ANN", "A name"}});
        makeList("extra.db", {{"OAK", "A tree"}, {"ELM", "Another tree"}, {"ASH", "A third"}});
        // Written out as text and not through SaveWordLists, so that reading is tested on its own.
        // The [TMainForm] section belongs to another part of the program and is there to show that
        // saving the lists leaves it alone.
        writeSettings("[TMainForm]\r\nLeft=40\r\n\r\n"
                      "[Word lists]\r\nCount=3\r\n"
                      "File1=lists/french.db\r\nName1=French\r\nOn1=1\r\nMinScore1=0\r\n"
                      "File2=lists/names.db\r\nName2=Names\r\nOn2=0\r\nMinScore2=20\r\n"
                      "File3=extra.db\r\nName3=Extra\r\nOn3=1\r\nMinScore3=0\r\n");
    }

    TWordListsModel &model()
    {
        if (!model_)
            model_ = std::make_unique<TWordListsModel>(dataFolder(), ownTable(), ini());
        return *model_;
    }
    // Includes the own table, so the first name is My table.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().row(r).name;
        return out;
    }

    // Fills a new table with the records of a list file of the data folder, as Add does.
    std::function<bool(const QString &)> importing(const QString &input)
    {
        // Keeps its own copy of `input`, because the function is called after importing() has
        // returned. It returns true only if at least one record was added, which tells add()
        // whether there is a list to keep.
        return [this, input](const QString &table) {
            filled << table;
            return AddInputs(table, ReadInputs({SystemPath(folder.file(input))}, ReadOptions())).added > 0;
        };
    }

    QStringList filled; // the tables `importing` was given
    std::unique_ptr<TWordListsModel> model_;
};

// Builds the four lines of one list in the order in which they are written. The number n counts
// from 1, as the rows of the lists do.
QStringList Entry(int n, const QString &file, const QString &name, bool on, int minScore)
{
    return {QStringLiteral("File%1=%2").arg(n).arg(file), QStringLiteral("Name%1=%2").arg(n).arg(name),
            QStringLiteral("On%1=%2").arg(n).arg(on ? 1 : 0),
            QStringLiteral("MinScore%1=%2").arg(n).arg(minScore)};
}

TEST_F(WordListsModelTest, TheOwnTableComesFirstThenTheListsWithTheirCounts)
{
    ASSERT_EQ(model().rowCount(), 4);
    // The own table has no entry in the settings: its name is fixed, it is on, and its count of 3
    // comes from the table itself.
    const WordListRow own = model().row(0);
    EXPECT_EQ(own.name, "My table");
    EXPECT_EQ(own.file, "kwirdel.db");
    EXPECT_EQ(own.records, "3");
    EXPECT_TRUE(own.own);
    EXPECT_TRUE(own.on);
    const struct {
        const char *name, *file, *records;
        bool on;
        int minScore;
    } rows[] = {{"French", "lists/french.db", "2", true, 0},
                {"Names", "lists/names.db", "1", false, 20},
                {"Extra", "extra.db", "3", true, 0}};
    // Starts at 1 to pass over the own table, so row r is compared with rows[r - 1].
    for (int r = 1; r < 4; ++r) {
        SCOPED_TRACE(r);
        const WordListRow row = model().row(r);
        const auto &want = rows[r - 1];
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.file, want.file);
        EXPECT_EQ(row.records, want.records);
        // The reason is filled in only for a table that cannot be opened.
        EXPECT_TRUE(row.why.isEmpty()) << row.why.toStdString();
        EXPECT_FALSE(row.own);
        EXPECT_EQ(row.on, want.on);
        EXPECT_EQ(row.minScore, want.minScore);
    }
}

// The steps run on one model and build on each other. After "down" and "up" the order is Names,
// Extra, French, so the rename of row 2 meets Extra.
TEST_F(WordListsModelTest, EachChangeWritesTheWholeSectionAtOnce)
{
    QSignalSpy changed(&model(), &TWordListsModel::changed);
    const struct {
        const char *step;
        std::function<void(TWordListsModel &)> change;
        QList<QStringList> entries; // File, Name, On, MinScore of each list, in order
    } steps[] = {
        {"down",
         [](TWordListsModel &m) { m.moveDown(1); },
         {{"lists/names.db", "Names", "0", "20"},
          {"lists/french.db", "French", "1", "0"},
          {"extra.db", "Extra", "1", "0"}}},
        {"up",
         [](TWordListsModel &m) { m.moveUp(3); },
         {{"lists/names.db", "Names", "0", "20"},
          {"extra.db", "Extra", "1", "0"},
          {"lists/french.db", "French", "1", "0"}}},
        {"rename, its blanks simplified",
         [](TWordListsModel &m) { m.rename(2, "  More \t trees "); },
         {{"lists/names.db", "Names", "0", "20"},
          {"extra.db", "More trees", "1", "0"},
          {"lists/french.db", "French", "1", "0"}}},
        {"toggle on",
         [](TWordListsModel &m) { m.setOn(1, true); },
         {{"lists/names.db", "Names", "1", "20"},
          {"extra.db", "More trees", "1", "0"},
          {"lists/french.db", "French", "1", "0"}}},
        {"toggle off",
         [](TWordListsModel &m) { m.setOn(3, false); },
         {{"lists/names.db", "Names", "1", "20"},
          {"extra.db", "More trees", "1", "0"},
          {"lists/french.db", "French", "0", "0"}}},
        {"min score",
         [](TWordListsModel &m) { m.setMinScore(2, 55); },
         {{"lists/names.db", "Names", "1", "20"},
          {"extra.db", "More trees", "1", "55"},
          {"lists/french.db", "French", "0", "0"}}},
        {"min score back to every record",
         [](TWordListsModel &m) { m.setMinScore(1, 0); },
         {{"lists/names.db", "Names", "1", "0"},
          {"extra.db", "More trees", "1", "55"},
          {"lists/french.db", "French", "0", "0"}}},
        {"remove",
         [](TWordListsModel &m) { m.remove(2); },
         {{"lists/names.db", "Names", "1", "0"}, {"lists/french.db", "French", "0", "0"}}},
    };
    int told = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change(model());
        // The count is taken from the expected lists, so after the removal it must be 2, with no
        // third entry left behind in the section.
        QStringList want{QStringLiteral("Count=%1").arg(s.entries.size())};
        for (int i = 0; i < s.entries.size(); ++i) {
            const QStringList &e = s.entries.at(i);
            // Turns the text of the table back into a bool and a number, so that Entry can write
            // the line as the settings have it.
            want << Entry(i + 1, e.at(0), e.at(1), e.at(2) == "1", e.at(3).toInt());
        }
        EXPECT_EQ(section(), want);
        EXPECT_EQ(changed.count(), ++told);
        // What the model shows is what another reader of the file finds.
        EXPECT_EQ(model().lists(), ReadWordLists(ini()));
        // The other section must come through each save unharmed.
        EXPECT_EQ(TProfileFile(ini()).readString("TMainForm", "Left"), "40");
    }
    // The counts went with their lists.
    EXPECT_EQ(model().row(1).records, "1");
    // Names is now first with 1 record and French second with 2, after a move, a rename and a
    // removal in between.
    EXPECT_EQ(model().row(2).records, "2");
}

// The values given equal the stored ones: " French " is the old name once its blanks are dropped,
// list 2 is already off, and its score is already 20.
TEST_F(WordListsModelTest, ChangesThatChangeNothingWriteNothing)
{
    const QByteArray before = folder.readFile("kwirdel.INI");
    QSignalSpy changed(&model(), &TWordListsModel::changed);
    model().rename(1, " French ");
    model().setOn(2, false);
    model().setMinScore(2, 20);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(folder.readFile("kwirdel.INI"), before);
}

TEST_F(WordListsModelTest, TheOwnTableAndTheEndsOfTheListStayWhereTheyAre)
{
    const QByteArray before = folder.readFile("kwirdel.INI");
    QSignalSpy changed(&model(), &TWordListsModel::changed);
    // Rows run from 0 to 3 here, so row 1 is the first list, row 3 the last, and row 4 the first
    // that does not exist.
    const struct {
        const char *change;
        std::function<void(TWordListsModel &)> run;
        const char *message;
    } refused[] = {
        {"remove the own table", [](TWordListsModel &m) { m.remove(0); },
         "My table is always searched first: it cannot be removed."},
        {"move the own table", [](TWordListsModel &m) { m.moveDown(0); },
         "My table is always searched first: it cannot be moved."},
        {"move above the own table", [](TWordListsModel &m) { m.moveUp(1); },
         "The first word list cannot go above My table."},
        {"move below the last", [](TWordListsModel &m) { m.moveDown(3); },
         "The last word list cannot go further down."},
        {"rename the own table", [](TWordListsModel &m) { m.rename(0, "Mine"); },
         "My table is always searched first: it cannot be renamed."},
        {"turn the own table off", [](TWordListsModel &m) { m.setOn(0, false); },
         "My table is always searched first: it cannot be turned off."},
        {"a score for the own table", [](TWordListsModel &m) { m.setMinScore(0, 10); },
         "My table is always searched first: it cannot be given a minimum score."},
        {"an empty name", [](TWordListsModel &m) { m.rename(1, ""); }, "A word list needs a name."},
        {"a blank name", [](TWordListsModel &m) { m.rename(1, " \t\n "); }, "A word list needs a name."},
        {"a negative score", [](TWordListsModel &m) { m.setMinScore(1, -1); },
         "A minimum score is 0 or more."},
        {"a row past the lists", [](TWordListsModel &m) { m.remove(4); }, "There is no word list 4"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.change);
        try {
            r.run(model());
            // Reached only if the call did not throw, so a change that goes through by mistake is
            // reported under its name.
            ADD_FAILURE() << "not refused";
        } catch (const EKwirdelError &e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(folder.readFile("kwirdel.INI"), before);
    EXPECT_EQ(names(), (QStringList{"My table", "French", "Names", "Extra"}));
    // These answers have to agree with the refusals above: a move that canMoveUp or canMoveDown
    // denies is one that throws.
    EXPECT_FALSE(model().canMoveUp(0));
    EXPECT_FALSE(model().canMoveDown(0));
    EXPECT_FALSE(model().isList(0));
    EXPECT_FALSE(model().canMoveUp(1));
    EXPECT_TRUE(model().canMoveDown(1));
    EXPECT_TRUE(model().canMoveUp(3));
    EXPECT_FALSE(model().canMoveDown(3));
}

TEST_F(WordListsModelTest, SettingsThatCannotBeWrittenChangeNothing)
{
    // Builds the model while the settings can still be read. Made later, it would find a folder in
    // place of the file and have no lists to change.
    model();
    ASSERT_TRUE(QFile::remove(ini()));
    // A folder at the path of the settings file makes each attempt to write there fail.
    ASSERT_TRUE(QDir().mkpath(ini()));
    QSignalSpy changed(&model(), &TWordListsModel::changed);
    const QList<WordList> before = model().lists();
    for (const auto &change : std::initializer_list<std::function<void()>>{
             [&] { model().moveDown(1); }, [&] { model().rename(1, "Other"); },
             [&] { model().setOn(1, false); }, [&] { model().remove(1); }}) {
        // The model must not run ahead of the file: after the failed write its lists are the same
        // as before.
        EXPECT_THROW(change(), EWriteError);
        EXPECT_EQ(model().lists(), before);
    }
    EXPECT_EQ(changed.count(), 0);
    // Holds only if the settings are saved before the table is deleted. The other way round, a
    // failed save would keep an entry whose table is gone.
    EXPECT_TRUE(folder.exists("lists/french.db")) << "a list's table went without its settings";
}

TEST_F(WordListsModelTest, RemoveDeletesExactlyTheTableFilesOfAListInTheListsFolder)
{
    // The table's side files, as a search and a crash would leave them, and neighbours whose names
    // begin alike.
    for (const char *name : {"lists/french.xsg", "lists/french.db-wal", "lists/french.db-shm"})
        folder.writeFile(name, "side");
    // A real table whose name starts with that of the one removed. Matching files by the bare
    // beginning "french" would delete it too.
    makeList("lists/french-2.db", kFrench);
    // Alike in name but not part of the table: another ending, a longer name, and a side file of a
    // different table.
    for (const char *name : {"lists/french.txt", "lists/frenchy.db", "lists/french2.px"})
        folder.writeFile(name, "neighbour");
    const QStringList ownFiles = files();
    // Makes sure that the side files exist before the removal, since otherwise their absence
    // afterwards would prove nothing.
    ASSERT_TRUE(files("lists").contains("french.px"));
    ASSERT_TRUE(files("lists").contains("french.xg0"));

    EXPECT_TRUE(model().deletesTable(1));
    EXPECT_EQ(model().removeQuestion(1),
              "Remove the word list French? Its table lists/french.db is deleted.");
    model().remove(1);
    QStringList left = files("lists");
    // Takes out the files of french-2, which are checked on their own below, so that the
    // comparison does not depend on which side files a table has.
    left.removeIf([](const QString &name) { return name.startsWith("french-2."); });
    EXPECT_EQ(left,
              (QStringList{"french.txt", "french2.px", "frenchy.db", "names.db", "names.px", "names.xg0"}));
    EXPECT_TRUE(folder.exists("lists/french-2.db"));
    EXPECT_EQ(files(), ownFiles);
    EXPECT_EQ(names(), (QStringList{"My table", "Names", "Extra"}));
}

TEST_F(WordListsModelTest, AListOutsideTheListsFolderOnlyLeavesTheSettings)
{
    QTemporaryDir elsewhere;
    CreateWordTable(elsewhere.filePath("mine.db"), kFrench);
    const QStringList theirs = QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name);
    // The third path begins with lists/ but leads out of that folder again, so a check of its
    // beginning alone would take the table for one to delete.
    SaveWordLists(
        ini(),
        {{"extra.db", "Extra"}, {elsewhere.filePath("mine.db"), "Mine"}, {"lists/../extra.db", "Again"}});
    const QStringList ownFiles = files();
    // Goes from the last row to the first, so that a removal does not shift the rows still to
    // come. With four rows at the start, removing row 3 leaves three, so the row count equals the
    // number of the row just removed.
    const struct {
        int row;
        const char *question;
    } cases[] = {
        {3, "Remove the word list Again? Its table lists/../extra.db is kept: it lies outside the folder of "
            "word "
            "lists."},
        {2, "Remove the word list Mine? Its table %1 is kept: it lies outside the folder of word lists."},
        {1,
         "Remove the word list Extra? Its table extra.db is kept: it lies outside the folder of word lists."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_FALSE(model().deletesTable(c.row));
        // The folder of mine.db is made at run time, so its path is put in here. The questions
        // without %1 stay as they are.
        EXPECT_EQ(model().removeQuestion(c.row),
                  QString(c.question).replace("%1", elsewhere.filePath("mine.db")));
        model().remove(c.row);
        EXPECT_EQ(model().rowCount(), c.row);
    }
    EXPECT_EQ(section(), QStringList{"Count=0"});
    EXPECT_EQ(files(), ownFiles);
    // The foreign folder must hold the same files as before, side files included.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name), theirs);
}

// An own table kept in the lists folder, and a list that names it as well.
TEST_F(WordListsModelTest, AListNamingTheOwnTableNeverDeletesIt)
{
    // Uses a model of its own, since the one of the fixture takes kwirdel.db as the own table.
    // Here row 0 and row 1 stand for the same file.
    TWordListsModel model(dataFolder(), folder.file("lists/french.db"), ini());
    EXPECT_FALSE(model.deletesTable(1));
    // The table does lie in the lists folder, so the reason given has to be that it is the own
    // table.
    EXPECT_EQ(model.removeQuestion(1),
              "Remove the word list French? Its table lists/french.db is kept: it is My "
              "table.");
    model.remove(1);
    // Both records are still there: the list has left the settings without taking the own table
    // with it.
    EXPECT_EQ(ReadRecords(folder.file("lists/french.db")).size(), 2);
}

// Links in the lists folder: to a folder of tables kept elsewhere, and to the own table.
TEST_F(WordListsModelTest, ALinkOutOfTheListsFolderIsNeverFollowedToDelete)
{
    QTemporaryDir elsewhere;
    CreateWordTable(elsewhere.filePath("mine.db"), kFrench);
    const QStringList theirs = QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name);
    // By its path, lists/shared/mine.db lies inside the lists folder. Only with the link resolved
    // does it show that the table is kept elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.file("lists/shared")));
    // Here the path itself differs from that of the own table, so comparing the two as text would
    // not find them to be the same file.
    ASSERT_TRUE(QFile::link(ownTable(), folder.file("lists/mine.db")));
    SaveWordLists(ini(), {{"lists/shared/mine.db", "Shared"}, {"lists/mine.db", "Linked"}});
    const QStringList ownFiles = files();
    const struct {
        int row;
        const char *question;
    } cases[] = {
        {2, "Remove the word list Linked? Its table lists/mine.db is kept: it is My table."},
        {1, "Remove the word list Shared? Its table lists/shared/mine.db is kept: it lies outside the "
            "folder of word lists."},
    };
    // Removes row 2 before row 1, so that the row numbers stay right.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_FALSE(model().deletesTable(c.row));
        EXPECT_EQ(model().removeQuestion(c.row), c.question);
        model().remove(c.row);
    }
    EXPECT_EQ(section(), QStringList{"Count=0"});
    // Checks both ends of the links: the files elsewhere, then the own table with its 3 records.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name), theirs);
    EXPECT_EQ(ReadRecords(elsewhere.filePath("mine.db")).size(), 2);
    EXPECT_EQ(files(), ownFiles);
    EXPECT_EQ(ReadRecords(ownTable()).size(), 3);
}

TEST_F(WordListsModelTest, ATableThatCannotBeOpenedSaysSoInItsCount)
{
    // Two ways for a file to exist and still be no word table: one holds plain text, the other
    // nothing. The missing file is the third case, and each has its own reason.
    folder.writeFile("lists/broken.db", "CAT\tnot a table\n");
    folder.writeFile("lists/empty.db", "");
    SaveWordLists(ini(), {{"lists/missing.db", "Missing"},
                          {"lists/broken.db", "Broken"},
                          {"lists/empty.db", "Empty"},
                          {"lists/french.db", "French"}});
    const struct {
        int row;
        const char *why;
    } cases[] = {{1, "(no such file)"}, {2, "damaged or not a table"}, {3, "(not a word table)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const WordListRow row = model().row(c.row);
        EXPECT_EQ(row.records, "cannot be opened");
        // Looks for a part of the reason only, as the rest of the text is not what this test is
        // about.
        EXPECT_TRUE(row.why.contains(c.why)) << row.why.toStdString();
    }
    EXPECT_EQ(model().row(4).records, "2");
    // Such a list can still be arranged and removed.
    model().moveUp(4);
    // After the move the lists are Missing, Broken, French, Empty, so this removes Missing. That
    // its table does not exist must not stop the removal.
    model().remove(1);
    EXPECT_EQ(names(), (QStringList{"My table", "Broken", "French", "Empty"}));
    EXPECT_FALSE(folder.exists("lists/missing.db"));
}

TEST_F(WordListsModelTest, AddMakesANewTableInTheListsFolderAndPutsItLast)
{
    // The blank in the name becomes a hyphen, in the file name as well as in the name of the list.
    folder.writeFile("French words.txt", "CHAT\tAnimal domestique\nLOUP\tAnimal sauvage\n");
    QSignalSpy changed(&model(), &TWordListsModel::changed);
    const std::optional<WordList> added =
        model().add({folder.file("French words.txt")}, importing("French words.txt"));
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, (WordList{"lists/French-words.db", "French-words", true, 0}));
    // The function that fills the table is given the full path, while the settings keep the path
    // relative to the data folder.
    EXPECT_EQ(filled, QStringList{folder.file("lists/French-words.db")});
    EXPECT_EQ(changed.count(), 1);
    // The first 13 lines are Count and the four entries of each of the three older lists; the new
    // list is on, with a minimum score of 0.
    EXPECT_EQ(section().mid(13), Entry(4, "lists/French-words.db", "French-words", true, 0));
    EXPECT_EQ(section().first(), "Count=4");
    const QList<StoredRecord> records = ReadRecords(folder.file("lists/French-words.db"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(1).word, "LOUP");
    EXPECT_EQ(model().row(4).records, "2");

    // The same name again is made unique.
    ASSERT_TRUE(model().add({folder.file("French words.txt")}, importing("French words.txt")));
    // The number goes into the file and the shown name alike. The first list keeps its table, and
    // the second gets the two records anew.
    EXPECT_EQ(model().row(5).file, "lists/French-words-2.db");
    EXPECT_EQ(model().row(5).name, "French-words-2");
    EXPECT_EQ(ReadRecords(folder.file("lists/French-words-2.db")).size(), 2);
}

TEST_F(WordListsModelTest, ANewTableIsNamedSafelyAndApartFromEveryOther)
{
    // No taken.db exists, but a table of that name would find itself with a side file that is not
    // its own.
    folder.writeFile("lists/taken.xsg", "a side file alone still holds the name");
    // The table of this list is missing, yet its name is still in use by the settings. A new
    // gone.db would turn up under the old entry too.
    SaveWordLists(ini(), {{"lists/gone.db", "Gone"}});
    ASSERT_TRUE(QDir().mkpath(folder.file("A folder")));
    // Only the last ending is dropped, and a run of other characters becomes one hyphen: "My Words
    // (2024).v2.txt" gives My-Words-2024-v2. Accented letters and underscores stay. If nothing
    // usable is left, the name is list, and 200 letters are cut to 60.
    const struct {
        QString input;
        QString table;
    } cases[] = {
        {folder.file("words.txt"), "lists/words.db"},
        {folder.file("lists/french.db"), "lists/french-2.db"},
        {"/some/where/My Words (2024).v2.txt", "lists/My-Words-2024-v2.db"},
        {"/x/Mots_fran\u00e7ais \u00e9t\u00e9.dict", "lists/Mots_fran\u00e7ais-\u00e9t\u00e9.db"},
        {"/x/../../etc/passwd", "lists/passwd.db"},
        {"/x/...txt", "lists/list.db"},
        {"/x/\u2605\u2605.txt", "lists/list.db"},
        {folder.file("A folder") + "/", "lists/A-folder.db"},
        {"/x/taken.txt", "lists/taken-2.db"},
        {"/x/gone.txt", "lists/gone-2.db"},
        {"/x/" + QString(200, 'a') + ".txt", "lists/" + QString(60, 'a') + ".db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Asking for a name does not use it up: two of the inputs both get lists/list.db.
        EXPECT_EQ(model().newListTable(c.input), folder.file(c.table));
    }
}

TEST_F(WordListsModelTest, AddThatEndsWithoutAListLeavesNoFileBehind)
{
    // The endings differ in how far they get: nothing made, a table with a side file made, or an
    // empty table made. Two of them throw and two return false, and none may leave anything
    // behind.
    const struct {
        const char *how;
        std::function<bool(const QString &)> fill;
        bool throws;
    } cases[] = {
        {"cancelled before anything was made", [](const QString &) -> bool { throw EAbort(); }, true},
        {"a failure after the table was made",
         [](const QString &table) -> bool {
             CreateWordTable(table, kFrench);
             // Cuts off ".db" to put a side file next to the table, so that the clean-up has more
             // than the table to find.
             QFile side(table.chopped(3) + ".xsg");
             (void)side.open(QIODevice::WriteOnly);
             throw EKwirdelError("disk full");
         },
         true},
        {"the user chose to import nothing", [](const QString &) { return false; }, false},
        {"a table left empty",
         [](const QString &table) {
             CreateWordTable(table, {});
             return false;
         },
         false},
    };
    // Runs the cases with and without the lists folder. If it was there it has to stay, and if
    // add() had to make it, it has to go again.
    for (const bool listsFolderThere : {true, false}) {
        if (!listsFolderThere) {
            ASSERT_TRUE(QDir(folder.file("lists")).removeRecursively());
        }
        SaveWordLists(ini(),
                      listsFolderThere ? QList<WordList>{{"lists/french.db", "French"}} : QList<WordList>{});
        // The model still knows the lists of the round before, so a new one has to read the
        // settings just saved.
        model_.reset();
        const QStringList before = files("lists");
        const QByteArray settings = folder.readFile("kwirdel.INI");
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.how) +
                         (listsFolderThere ? ", lists folder there" : ", no lists folder"));
            // A new spy for each case, so its count must be 0 and not the sum of the cases so far.
            QSignalSpy changed(&model(), &TWordListsModel::changed);
            std::optional<WordList> added;
            if (c.throws)
                EXPECT_THROW(added = model().add({folder.file("any.txt")}, c.fill), EKwirdelError);
            else
                EXPECT_NO_THROW(added = model().add({folder.file("any.txt")}, c.fill));
            EXPECT_FALSE(added);
            EXPECT_EQ(QFileInfo::exists(folder.file("lists")), listsFolderThere);
            EXPECT_EQ(files("lists"), before);
            EXPECT_EQ(folder.readFile("kwirdel.INI"), settings);
            EXPECT_EQ(changed.count(), 0);
            // The own table and French in the first round, the own table alone in the second.
            EXPECT_EQ(model().rowCount(), listsFolderThere ? 2 : 1);
        }
    }
}

TEST_F(WordListsModelTest, AddWithNoInputsDoesNothing)
{
    bool called = false;
    // The function would report success if it were called, so an empty result together with
    // `called` still false shows that add() stopped before it.
    EXPECT_FALSE(model().add({}, [&](const QString &) { return called = true; }));
    EXPECT_FALSE(called);
}

} // namespace
