/*
 * Drives the print preview as a user would and checks what it shows, how it opens and what it
 * saves. Preview() does not return until its dialog closes, so each test first queues a step with
 * WhenShown(), which runs inside the dialog's event loop, inspects the window and closes it. The
 * fixture supplies a small table on disk, sorted by word.
 */
#include "report/PrintUnit.h"
#include "report/support/PdfProbe.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs step on the first modal window of type W that shows up, once the event loop runs.
template <typename W> void WhenShown(std::function<void(W *)> step, int triesLeft = 500)
{
    // Polls every 10 ms, so 500 tries wait about five seconds. The lambda is mutable because step
    // is moved on into the next try. Steps may capture locals of the test by reference, as those
    // outlive the blocking call.
    QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
        if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
            window && window->isVisible()) {
            step(window);
        } else if (triesLeft > 0) {
            WhenShown<W>(std::move(step), triesLeft - 1);
        } else {
            ADD_FAILURE() << "the window did not show";
            // Close whatever is modal so the test ends instead of hanging.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
}

QAction *ActionNamed(QWidget *window, const QString &name)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

class PrintPreview : public ::testing::Test {
protected:
    // Declared before the table, so it is destroyed after it: the table is gone by the time the
    // directory is removed.
    QTemporaryDir dir;
    TTableDBF table;
    TPrintForm form;

    void SetUp() override
    {
        table.setTableName(dir.filePath(QStringLiteral("kwirdel.db")));
        table.fieldDefs() = WordTable::Fields();
        table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        table.createTable();
        table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
        table.open();
        table.appendRecords({{QVariant(), "CAT", "pet"},
                             {QVariant(), "ANT", "insect"},
                             {QVariant(), "BEE", "hums"},
                             {QVariant(), "APE", "primate"}});
        // The report starts a new group whenever the first letter changes, so the order matters.
        // By word the records run ANT, APE, BEE, CAT and give three pages; in the order entered,
        // CAT, ANT, BEE, APE, they would give four.
        table.setIndexName(QStringLiteral("byWord"));
        table.first();
    }
};

} // namespace

TEST_F(PrintPreview, ShowsThePreparedPagesMaximizedAndReturnsWhenClosed)
{
    bool inspected = false;
    WhenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        // Noted outside the dialog, so the test can tell afterwards that the checks really ran.
        inspected = true;
        EXPECT_EQ(dialog->windowTitle(), kReportTitle);
        EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
        QPrinter *printer = dialog->printer();
        EXPECT_EQ(printer->docName(), kReportTitle);
        EXPECT_EQ(printer->copyCount(), 1);
        EXPECT_EQ(printer->duplex(), QPrinter::DuplexNone);
        EXPECT_EQ(printer->printRange(), QPrinter::AllPages);
        EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
        auto *pages = dialog->findChild<QPrintPreviewWidget *>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pageCount(), 3); // A, B and C words
        QAction *save = ActionNamed(dialog, "savePdfAction");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), "Save as PDF");
        // The layout is A4 portrait only: turning the paper is not offered.
        for (QAction *action : dialog->findChildren<QAction *>())
            EXPECT_FALSE(action->isVisible() &&
                         (action->text() == "Landscape" || action->text() == "Portrait"));
        QAction *close = ActionNamed(dialog, "closeAction");
        ASSERT_NE(close, nullptr);
        // Ends the dialog's event loop, which lets Preview() return.
        close->trigger();
    });
    form.Preview(&table);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The table is left on its last record, for the grid to show.
    EXPECT_EQ(table.recNo(), 3);
    EXPECT_EQ(table.fieldAsString("Word"), "CAT");
}

TEST_F(PrintPreview, OpensOnTheAvailableAreaWithThePageWidthFillingIt)
{
    QWidget owner;
    // The owner is small and set off from the corner, so a preview that took its place or size
    // from the owner would not match the screen's available area.
    owner.setGeometry(40, 40, 300, 200);
    owner.show();
    QApplication::setActiveWindow(&owner);
    QRect shown;
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::CustomZoom;
    qreal zoom = 0;
    int pageWidth = 0;
    int viewWidth = 0;
    WhenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        // Lets pending resize events run, since the zoom that fits the width depends on the final
        // size of the view.
        QApplication::processEvents();
        shown = dialog->frameGeometry();
        auto *pages = dialog->findChild<QPrintPreviewWidget *>();
        if (pages) {
            mode = pages->zoomMode();
            zoom = pages->zoomFactor();
            viewWidth = pages->width();
            // The page's width on screen at this zoom, in the widget's pixels.
            pageWidth =
                int(dialog->printer()->pageLayout().fullRectPixels(pages->logicalDpiX()).width() * zoom);
        }
        ActionNamed(dialog, "closeAction")->trigger();
    });
    form.Preview(&table);
    EXPECT_EQ(shown, owner.screen()->availableGeometry());
    EXPECT_EQ(mode, QPrintPreviewWidget::FitToWidth);
    // The page fills the width but for the view's margins and scroll bar.
    EXPECT_GT(pageWidth, viewWidth * 3 / 4) << "zoom " << zoom;
    EXPECT_LE(pageWidth, viewWidth);
}

TEST_F(PrintPreview, SavesThePreparedPagesAsPdf)
{
    const QString target = dir.filePath(QStringLiteral("saved")); // the suffix is added
    WhenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        // Queued before the save action is triggered, because the file dialog then blocks until it
        // is answered.
        WhenShown<QFileDialog>([&, dialog](QFileDialog *files) {
            files->selectFile(target);
            QMetaObject::invokeMethod(files, &QDialog::accept);
            // The preview is still open after saving. This step keeps retrying while the file
            // dialog is the active window and closes the preview when it is active again.
            WhenShown<QPrintPreviewDialog>([](QPrintPreviewDialog *again) { again->close(); });
        });
        QAction *save = ActionNamed(dialog, "savePdfAction");
        ASSERT_NE(save, nullptr);
        save->trigger();
    });
    form.Preview(&table);
    // Read back from disk by a separate program, so the check covers the file itself and not just
    // the preview.
    const auto pages = ReadPdf(target + ".pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[0].contains("ANT") && pages[0].contains("APE") && pages[0].contains("Kwirdel"));
    EXPECT_TRUE(pages[1].contains("BEE"));
    EXPECT_TRUE(pages[2].contains("CAT") && pages[2].contains(kReportFooterText));
}

TEST_F(PrintPreview, ClosedTableShowsTheFramePage)
{
    table.close();
    // Starts at -1 so that a step that did not run cannot be taken for a preview with no pages.
    int shownPages = -1;
    WhenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        if (auto *pages = dialog->findChild<QPrintPreviewWidget *>())
            shownPages = pages->pageCount();
        dialog->close();
    });
    form.Preview(&table);
    EXPECT_EQ(shownPages, 1);
    // Previewing must not open the table as a side effect.
    EXPECT_FALSE(table.active());
}
