/*
 * Shows an editor on a two-record table and checks that hovering over a grid cell brings up its
 * whole text only when the column cuts it off. Instead of moving a mouse, the test sends the
 * grid's viewport the help event that hovering would cause and reads the global tool tip.
 */
#include "editor/EditorUnit.h"

#include "app/QuestUnit.h"
#include "editor/EditUnit.h"
#include "editor/TUpperEdit.h"
#include "support/WindowTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kLongClue =
    QStringLiteral("A DESCRIPTION IN CAPITALS THAT THE EDITOR GRID CANNOT SHOW WHOLE IN ITS COLUMN");

TEST(EditorCellTips, CutDescriptionShowsItsWholeText)
{
    TEForm recordDialog;
    TQForm question;
    ProgramFolder dir({{"CAT", "small animal"}, {"LONGWORD", kLongClue}});
    auto editor = std::make_unique<TEditorForm>();
    editor->setRecordDialog(&recordDialog);
    editor->setQuestionDialog(&question);
    editor->setProgramDir(dir.path());
    editor->show();
    ASSERT_TRUE(WaitUntil([&] { return editor->Edit1->hasFocus(); }));

    QTableView *grid = editor->RxDBGrid1;
    // Finds the first cell with this text and returns the tip it raises, or an empty string when
    // none appears.
    const auto tipAt = [&](const QString &text) {
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (index.data().toString() != text)
                    continue;
                // The tip is shared by the whole application and hides with a delay, so one left
                // from the previous call would be taken for this cell's answer.
                QToolTip::hideText();
                EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
                const QPoint at = grid->visualRect(index).center();
                QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
                QApplication::sendEvent(grid->viewport(), &help);
                return QToolTip::isVisible() ? QToolTip::text() : QString();
            }
        }
        ADD_FAILURE() << "no cell shows " << qPrintable(text);
        return QString();
    };
    EXPECT_EQ(tipAt(kLongClue), kLongClue);
    EXPECT_EQ(tipAt(QStringLiteral("small animal")), QString());
    EXPECT_EQ(tipAt(QStringLiteral("CAT")), QString());

    // Emptied so that closing saves no placement.
    editor->SavePlacement = nullptr;
    editor->close();
    editor.reset();
}

} // namespace
