/*
 * Builds the main window, the editor and a placement object without giving them a folder, and
 * checks which files they then use. The fixture creates a word table in one folder and makes that
 * folder the program's through SetAppDir, so the order is table first, window second. Data files
 * must resolve to that folder, while the help page must still be looked for beside the executable.
 * Message boxes and opened documents are caught by helper objects set up before each click.
 */
#include "support/WindowTestSupport.h"

#include "common/TextUtils.h"
#include "editor/EditorUnit.h"
#include "search/MainUnit.h"
#include "settings/PLACEMNT2.h"
#include "store/TTableDBF.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the documents handed to the desktop instead of opening them.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the whole process and is called by slot name, so "open" must
    // stay a slot of a Q_OBJECT class.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Without this the desktop services would keep a receiver that no longer exists.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;

public slots:
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

// The windows made the program's way (without a folder of their own) keep every file in the
// folder chosen at start-up, never beside the executable.
class ChosenFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.createTable({{"CAT", "Small domestic animal"}, {"DOG", "Domestic animal that barks"}});
        SetAppDir(folder.path());
    }
    // The folder is program-wide state; left set, it would leak into the next test of the same
    // executable.
    void TearDown() override { SetAppDir(QString()); }

    QString placementFile() const
    {
        // Only the last suffix is dropped: an executable named a.b.exe gives a.b.ini.
        return folder.path() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
               QStringLiteral(".ini");
    }

    ProgramFolder folder;
    QuestionAnswers questions;
};

TEST_F(ChosenFolder, MainWindowTableHistoriesAndPlacement)
{
    // If both folders were the same, the checks below could not tell them apart.
    ASSERT_NE(folder.path(), ExecutableDir());
    TMainForm form;
    form.setQuestionDialog(questions.form());
    EXPECT_EQ(form.ProgramDir(), folder.path());
    EXPECT_EQ(form.TableDBF1->tableName(), folder.file(QStringLiteral("kwirdel.db")));
    EXPECT_TRUE(form.TableDBF1->active());
    EXPECT_EQ(form.MyPlacement1->IniFileName, placementFile());

    form.show();
    QApplication::processEvents();
    form.ComboBox1->setEditText(QStringLiteral("C*T"));
    form.DFWImageButton1Click();
    EXPECT_EQ(GridRows(form), (QList<Row>{{"CAT", "Small domestic animal"}}));
    EXPECT_EQ(form.WordHistoryPath(), folder.file(QStringLiteral("history1")));
    EXPECT_EQ(form.ClueHistoryPath(), folder.file(QStringLiteral("history2")));
    EXPECT_TRUE(folder.exists(QStringLiteral("history1")));
    EXPECT_FALSE(QFileInfo::exists(ExecutableDir() + QStringLiteral("history1")));
}

TEST_F(ChosenFolder, NewDatabaseIsMadeThere)
{
    TMainForm form;
    form.setQuestionDialog(questions.form());
    questions.answer(1);
    // The answerer has to exist before the click, because a modal box blocks until it is accepted.
    ModalAnswer info(
        QMessageBox::staticMetaObject, [](QWidget *box) { static_cast<QMessageBox *>(box)->accept(); },
        ModalAnswer::Every);
    form.Createnewdatabase1Click();
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(form.TableDBF1->tableName(), folder.file(QStringLiteral("kwirdel.db")));
    EXPECT_TRUE(form.TableDBF1->active());
    // The fixture's table holds two rows, so a count of 0 shows that a new table took its place.
    EXPECT_EQ(form.TableDBF1->recordCount(), 0) << "the table of the chosen folder was replaced";
    EXPECT_FALSE(QFileInfo::exists(ExecutableDir() + QStringLiteral("kwirdel.db")));
}

TEST_F(ChosenFolder, EditorAndPlacementDefault)
{
    TEditorForm editor;
    EXPECT_EQ(editor.programDir(), folder.path());
    EXPECT_EQ(editor.TableDBF1->tableName(), folder.file(QStringLiteral("kwirdel.db")));

    QWidget window;
    window.setObjectName(QStringLiteral("Somewhere"));
    // Nothing assigns IniFileName here, so the name checked below is the one the object picks
    // itself.
    TMyPlacement placement(&window);
    placement.RestorePlacement();
    EXPECT_EQ(placement.IniFileName, placementFile());
}

TEST_F(ChosenFolder, HelpComesWithTheProgramNotWithTheData)
{
    // A decoy: a lookup in the data folder would find this page, and no message would appear.
    folder.writeFile(QStringLiteral("help.htm"), "<p>not the program's help</p>");
    TMainForm form;
    form.setQuestionDialog(questions.form());
    OpenedFiles opened;
    // The test program has no help page beside it: the one asked for is named as missing.
    ASSERT_FALSE(QFileInfo::exists(ExecutableDir() + QStringLiteral("help.htm")));
    const MessageBoxes boxes;
    form.DFWImageButton2Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(ExecutableDir() + QStringLiteral("help.htm")))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(opened.files.isEmpty());
    EXPECT_EQ(form.findChild<QTextBrowser *>(), nullptr);
}

} // namespace

#include "test_DataFolderRouting.moc"
