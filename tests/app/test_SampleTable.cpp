/*
 * Checks which folder the program takes for its word table and how the sample table gets there.
 * The StartUp tests lay out a small installed tree in a temporary folder, call PrepareDataFolder
 * on it and look at AppDir() and at the files that appeared; the BuildSampleTable tests call the
 * import step directly. The importer is a real program found through KWIRDEL_APPDIR, so it has to
 * be built before these tests run. AppDir() is shared by the whole process, and the fixture resets
 * it after each test.
 */
#include "app/SampleTable.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "store/TTableDBF.h"
#include "support/CoreTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString Importer()
{
    // If the variable is not set this gives "/kwirdel-import", and the check in SetUp reports that
    // path.
    return qEnvironmentVariable("KWIRDEL_APPDIR") + QStringLiteral("/kwirdel-import");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Missing folders on the way are made first. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Words(const QString &table)
{
    TTableDBF t;
    t.setTableName(table);
    t.open();
    QStringList words;
    for (t.first(); !t.eof(); t.next())
        words << t.fieldAsString(QStringLiteral("Word"));
    t.close();
    // Sorted so that the comparisons do not depend on the order of the records.
    words.sort();
    return words;
}

// Error boxes are answered and remembered, so a failure cannot hang the test.
class ErrorBoxes {
public:
    ErrorBoxes()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // An accepted box is hidden, so the visibility test keeps a later tick from noting
                // the same box twice.
                if (box && box->isVisible()) {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        // The ticks also come while a modal box runs its own event loop, which is what gets the
        // test past it.
        timer_.start(50);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// The sample is made as the run script makes it: words upper-cased, so that cat and CAT are one
// record, and no word that holds a digit.
const QByteArray kList = "cat\tSmall domestic animal\nCAT\tSmall domestic animal\nDog\tDomestic animal that "
                         "barks\nEMU\tLarge bird\n101st\tAn airborne division\n20/20\tNormal vision\n";

// The three ways the program may find its folder, each as it comes at start-up.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(Importer()).isExecutable()) << Importer().toStdString();
        // This path ends with a slash, as the program folder is passed with one; the user folder
        // below has none, and the tests add it where they need it.
        bin = root.path() + QStringLiteral("/usr/bin/");
        user = root.path() + QStringLiteral("/home/.local/share/kwirdel");
        ASSERT_TRUE(QDir().mkpath(bin));
        // The start-up looks for the importer in the program folder: the test that removes this
        // copy gets an error saying it is missing.
        ASSERT_TRUE(QFile::copy(Importer(), bin + QStringLiteral("kwirdel-import")));
        WriteFile(root.path() + QStringLiteral("/usr/share/kwirdel/words.txt"), kList);
    }
    void TearDown() override
    {
        // A folder without write permission would keep its entries from being deleted, so the
        // permission is given back before root removes the whole tree.
        SetWritable(bin, true);
        SetAppDir(QString());
    }

    QTemporaryDir root;
    QString bin;
    QString user;
    // A path that does not exist, so the result does not depend on what the machine has installed.
    const QString noWordNet = QStringLiteral("/nonexistent/wordnet");
};

TEST_F(StartUp, WritableProgramFolderKeepsItsFiles)
{
    QTemporaryDir build;
    // A bare folder outside the installed tree, with neither the importer nor a word list near it.
    const QString program = build.path() + QLatin1Char('/');
    ErrorBoxes boxes;
    PrepareDataFolder(program, user, noWordNet);
    EXPECT_EQ(AppDir(), program);
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("kwirdel.db")))
        << "a build gets its table from the run script";
    EXPECT_FALSE(QFileInfo::exists(user));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(StartUp, InstalledUnderAWritablePrefixStillUsesTheUsersFolder)
{
    ErrorBoxes boxes;
    // The program folder can be written here, as in the test before. What differs is the installed
    // tree around it, with the word list under share/kwirdel, and that decides for the user's
    // folder.
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(AppDir(), user + QLatin1Char('/'));
    // Six lines give three records: cat and CAT become one, Dog is stored as DOG, and 101st and
    // 20/20 are left out for their digits.
    EXPECT_EQ(Words(user + QStringLiteral("/kwirdel.db")), (QStringList{"CAT", "DOG", "EMU"}));
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("kwirdel.db")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(StartUp, ReadOnlyCopyKeepsUsingItsTable)
{
    // The table has to be made while the folder can still be written, so this comes before
    // SetWritable.
    ASSERT_EQ(QProcess::execute(Importer(), {QStringLiteral("-q"), bin + QStringLiteral("kwirdel.db"),
                                             root.path() + QStringLiteral("/usr/share/kwirdel/words.txt")}),
              0);
    const QByteArray before = ReadFile(bin + QStringLiteral("kwirdel.db"));
    SetWritable(bin, false);
    ErrorBoxes boxes;
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(AppDir(), bin);
    EXPECT_FALSE(QFileInfo::exists(user));
    // Compares the whole file byte for byte, so even a rewrite that keeps the same words would
    // show.
    EXPECT_EQ(ReadFile(bin + QStringLiteral("kwirdel.db")), before);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(StartUp, InstalledProgramMakesTheSampleInTheUsersFolderOnce)
{
    SetWritable(bin, false);
    ErrorBoxes boxes;
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(AppDir(), user + QLatin1Char('/'));
    const QString table = user + QStringLiteral("/kwirdel.db");
    ASSERT_TRUE(QFileInfo::exists(table));
    EXPECT_EQ(Words(table), (QStringList{"CAT", "DOG", "EMU"}));
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("kwirdel.db")));

    // The user's own changes survive the next start.
    WriteFile(root.path() + QStringLiteral("/extra.txt"), "GNU\tWild ox\n");
    // The import adds to the table that is there: GNU joins the three words of the sample.
    ASSERT_EQ(QProcess::execute(Importer(),
                                {QStringLiteral("-q"), table, root.path() + QStringLiteral("/extra.txt")}),
              0);
    // Read after the extra import, so the second start is measured against the user's changed
    // table and not against the fresh sample.
    const QByteArray changed = ReadFile(table);
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(ReadFile(table), changed);
    EXPECT_EQ(Words(table), (QStringList{"CAT", "DOG", "EMU", "GNU"}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(StartUp, InstalledProgramWithoutAnyWordsStartsEmpty)
{
    // With this list gone and the other source not there either, nothing is left to import. The
    // start still makes the user's folder, but no table, and shows no error.
    QFile::remove(root.path() + QStringLiteral("/usr/share/kwirdel/words.txt"));
    SetWritable(bin, false);
    ErrorBoxes boxes;
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(AppDir(), user + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/kwirdel.db")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(StartUp, AFailedImportIsShownAndLeavesNoTable)
{
    // Must come before the folder loses its write permission, since deleting a file needs that
    // permission on its folder.
    QFile::remove(bin + QStringLiteral("kwirdel-import"));
    SetWritable(bin, false);
    ErrorBoxes boxes;
    PrepareDataFolder(bin, user, noWordNet);
    EXPECT_EQ(AppDir(), user + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/kwirdel.db")));
    // Ends the test on a wrong count, because texts[0] is read next.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("kwirdel-import is missing")))
        << boxes.texts[0].toStdString();
}

TEST(BuildSampleTable, AnExistingTableIsNeverTouched)
{
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/kwirdel.db");
    // These bytes are no valid table, so an attempt to open it, add to it or build it again would
    // fail or change them.
    WriteFile(table, "not even a table");
    // the importer is not even looked for
    EXPECT_TRUE(BuildSampleTable(dir.path() + QStringLiteral("/missing-import"), dir.path(), table));
    EXPECT_EQ(ReadFile(table), QByteArray("not even a table"));
}

TEST(BuildSampleTable, TheImportsOwnMessageWhenItFails)
{
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/kwirdel.db");
    // This list is never written, so the import has to fail on it. Its path is new on each run,
    // and finding it in the message shows that the cause was passed on.
    const QString missing = dir.path() + QStringLiteral("/no-such-list.txt");
    try {
        BuildSampleTable(Importer(), missing, table);
        FAIL() << "no error";
    } catch (const EKwirdelError &error) {
        EXPECT_TRUE(error.message().contains(missing)) << error.what();
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The sample word table was not made")))
            << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(table));
}

TEST(BuildSampleTable, StoppedByTheUserLeavesNoTable)
{
    QTemporaryDir dir;
    // Enough words that the import is still running when Cancel is pressed; letters only, as the
    // sample leaves out words with digits.
    QByteArray many;
    for (int i = 0; i < 100000; ++i) {
        QByteArray word = "WORD";
        // Writes i in base 26 with the lowest digit first: 0 stays "WORD", 1 gives "WORDB", 26
        // gives "WORDAB" and 27 "WORDBB". The last letter added is never A, so no two numbers give
        // the same word and no records fall together.
        for (int n = i; n > 0; n /= 26)
            word += char('A' + n % 26);
        many += word + "\tA clue for the word number " + QByteArray::number(i) + "\n";
    }
    WriteFile(dir.path() + QStringLiteral("/many.txt"), many);
    const QString table = dir.path() + QStringLiteral("/kwirdel.db");
    QTimer cancel;
    // The dialog does not exist yet when the timer starts, so each tick looks for it again until
    // it is visible.
    QObject::connect(&cancel, &QTimer::timeout, [&cancel] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible()) {
                auto *button = progress->findChild<QPushButton *>();
                ASSERT_NE(button, nullptr);
                button->click();
                // Once the button is clicked the timer has done its work; stopping it prevents a
                // second click.
                cancel.stop();
            }
        }
    });
    cancel.start(20);
    // A stop by the user is reported as false, whereas a failed import throws, as the test before
    // shows. The call runs an event loop while the import works, or the timer above could not
    // fire.
    EXPECT_FALSE(BuildSampleTable(Importer(), dir.path() + QStringLiteral("/many.txt"), table));
    EXPECT_FALSE(QFileInfo::exists(table));
}

} // namespace
