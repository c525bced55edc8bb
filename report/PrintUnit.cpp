/*
 * Lays out a two-column word list as an A4 band report and shows it in a print preview or writes
 * it to a PDF file. The constructor describes the bands in QuickRep1; Prepare colours them and
 * runs a data source through them, which gives finished pages holding their own values. Preview,
 * printer and PDF are drawn from such pages, so the source is needed only while they are prepared.
 * Preview reports progress during that step and then passes the pages to showPreview, which refers
 * to them until its dialog closes.
 */
#include "report/PrintUnit.h"

#include "KwirdelVersion.h"
#include "app/Application.h"
#include "app/WindowServices.h"
#include "report/TableDataSource.h"
#include "store/TTableDBF.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPalette>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

const QString kReportTitle = QStringLiteral("Kwirdel - print preview");
// The two literals are joined at compile time, so KWIRDEL_VERSION must be a string literal itself.
const QString kReportFooterText = QStringLiteral("Kwirdel " KWIRDEL_VERSION);

namespace {

TReportFont Arial(qreal pointSize, bool underline = false)
{
    TReportFont font;
    font.family = QStringLiteral("Arial");
    font.pointSize = pointSize;
    font.underline = underline;
    return font;
}

// Takes and returns the element by value, so it can wrap a label while that is being added to a
// band.
TReportElement Underlined(TReportElement element)
{
    element.lineBelow = true;
    return element;
}

void SetTextColor(std::optional<TReportBand> &band, const QColor &color)
{
    if (band)
        for (auto &element : band->elements)
            element.font.color = color;
}

// The progress window for long reports; it appears only when the work takes a while.
class TReportProgress {
public:
    TReportProgress(QWidget *owner, const QString &text, int maximum)
        : dialog_(text, QString(), 0, maximum, owner)
    {
        dialog_.setWindowTitle(kReportTitle);
        dialog_.setCancelButton(nullptr);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(400);
        // Left on, these two would reset and hide the window as soon as the value reached the
        // maximum, though the work may still be going on.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    // Modal: setting the value lets the pending window messages run.
    void step(int value) { dialog_.setValue(std::min(value, dialog_.maximum())); }

private:
    QProgressDialog dialog_;
};

void SetUpPrinter(QPrinter &printer)
{
    printer.setDocName(kReportTitle);
    printer.setCreator(QStringLiteral("Kwirdel"));
    // The layout counts its own 10 mm margins from the paper's edge, so the printer is asked for
    // the full page and no margins.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPaperSource(QPrinter::Auto);
}

} // namespace

void ShowOnTheWholeArea(QPrintPreviewDialog &dialog, const QWidget *owner)
{
    // Without a window manager nobody maximizes the window: it gets the area itself, and keeps
    // the state for the managers that honour it.
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The page's width fills the window, so its lines can be read without zooming.
    QAction *fitWidth = nullptr;
    // Qt's dialog offers no accessor for this action, so it is found by its English text.
    // Triggering it also keeps the toolbar's button in step with the zoom. Where the text differs,
    // as under a translated Qt, the zoom is set on the preview widget instead.
    for (QAction *action : dialog.findChildren<QAction *>())
        if (action->text() == QLatin1String("Fit width"))
            fitWidth = action;
    if (fitWidth)
        fitWidth->trigger();
    else if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
        pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
}

TPrintForm::TPrintForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(kReportTitle);
    QuickRep1.page.paper = QSizeF(210, 297);
    QuickRep1.page.margins = QMarginsF(10, 10, 10, 10);
    QuickRep1.printIfEmpty = true;

    // Rectangles are x, y, width and height in millimetres within the band. The title's box ends
    // at -0.26 + 190.24 = 189.98, nearly the whole printable width of 210 - 10 - 10 = 190, so its
    // text is centred on the page.
    QuickRep1.title = TReportBand{QStringLiteral("QRBand1"), TBandKind::Title, 6.61, {}};
    QuickRep1.title->elements.push_back(
        TReportElement::label(QStringLiteral("QRLabel1"), QStringLiteral("Kwirdel"),
                              QRectF(-0.26, 2.12, 190.24, 4.23), Arial(10), Qt::AlignHCenter));

    QuickRep1.columnHeader = TReportBand{QStringLiteral("QRBand2"), TBandKind::ColumnHeader, 7.41, {}};
    // The word column ends at 59.53 and the description runs from 61.38 to 188.64, a gap of 1.85
    // mm. The detail fields further down repeat these positions and widths; change them together
    // or the headings no longer stand above their columns.
    QuickRep1.columnHeader->elements.push_back(Underlined(TReportElement::label(
        QStringLiteral("QRLabel2"), QStringLiteral("Word"), QRectF(0, 2.12, 59.53, 4.23), Arial(10, true))));
    QuickRep1.columnHeader->elements.push_back(
        Underlined(TReportElement::label(QStringLiteral("QRLabel3"), QStringLiteral("Description"),
                                         QRectF(61.38, 2.12, 127.26, 4.23), Arial(10))));

    TReportGroup group;
    // With no height and no elements the header prints nothing; the group serves only to start a
    // new page when the first character changes.
    group.header = TReportBand{QStringLiteral("QRGroup1"), TBandKind::GroupHeader, 0, {}};
    // The first character of the word, compared exactly: 'a' and 'A' are different groups.
    group.expression = LeadingCharacters(QStringLiteral("Word"), 1);
    group.forceNewPage = true;
    QuickRep1.group = group;

    // A field's box ends at 2.12 + 4.00 = 6.12, which is 0.83 mm below the band's 5.29. The next
    // row's box starts 2.12 mm into its own band, so the two do not overlap.
    QuickRep1.detail = TReportBand{QStringLiteral("QRBand3"), TBandKind::Detail, 5.29, {}};
    QuickRep1.detail->elements.push_back(TReportElement::dataField(
        QStringLiteral("QRDBText1"), QStringLiteral("Word"), QRectF(0, 2.12, 59.53, 4.00), Arial(8)));
    QuickRep1.detail->elements.push_back(
        TReportElement::dataField(QStringLiteral("QRDBText2"), QStringLiteral("Description"),
                                  QRectF(61.38, 2.12, 127.26, 4.00), Arial(8)));

    QuickRep1.pageFooter = TReportBand{QStringLiteral("QRBand4"), TBandKind::PageFooter, 8.47, {}};
    QuickRep1.pageFooter->elements.push_back(Underlined(TReportElement::label(
        QStringLiteral("QRLabel4"), kReportFooterText, QRectF(0, 2.12, 39.95, 4.23), Arial(10))));
}

TPreparedReport TPrintForm::Prepare(TReportDataSource &source, const std::function<void(int, int)> &progress)
{
    // The colours are set on each run, so a changed palette shows in the next report. This has to
    // come before prepare, since the finished pages keep their own copy of the layout.
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    SetTextColor(QuickRep1.title, text);
    SetTextColor(QuickRep1.columnHeader, text);
    SetTextColor(QuickRep1.detail, text);
    SetTextColor(QuickRep1.pageFooter, text);
    if (QuickRep1.group)
        for (auto &element : QuickRep1.group->header.elements)
            element.font.color = text;
    return QuickRep1.prepare(source, progress);
}

void TPrintForm::RenderPdf(TReportDataSource &source, const QString &fileName)
{
    Prepare(source).writePdf(fileName, kReportTitle);
}

void TPrintForm::RenderPdf(TTableDBF *table, const QString &fileName)
{
    TTableDataSource source(table);
    const TPreparedReport prepared = Prepare(source);
    // The pages are complete here, so the source is released before the file is written.
    source.finish();
    prepared.writePdf(fileName, kReportTitle);
}

void TPrintForm::Preview(TTableDBF *table)
{
    TTableDataSource source(table);
    // The table is asked for its count only when the source is active. Finishing the source is
    // passed along as a callback, so that it happens after the pages are made and before the
    // preview opens, not when the user closes it.
    Preview(source, source.active() ? table->recordCount() : 0, [&source] { source.finish(); });
}

void TPrintForm::Preview(TReportDataSource &source, int records, const std::function<void()> &prepared)
{
    // Pending messages run first, so the active window is read after they have had their effect.
    QCoreApplication::processEvents();
    QWidget *owner = QApplication::activeWindow();
    TPreparedReport pages;
    {
        // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator. The
        // enclosing block closes the progress window before the preview appears.
        TReportProgress progress(owner, QStringLiteral("Preparing the pages..."), std::max(records, 1));
        pages = Prepare(source, [&progress](int read, int) { progress.step(read); });
    }
    if (prepared)
        prepared();
    showPreview(pages, owner);
}

void TPrintForm::showPreview(TPreparedReport &prepared, QWidget *owner)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer, owner);
    bool painting = false;
    dialog.setWindowTitle(kReportTitle);
    // Qt emits this for the preview's pages and again for printing, each time with the printer to
    // draw on, so one handler serves both. The references it captures hold because exec below does
    // not return until the dialog is closed.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            Guarded([&prepared, &dialog, &painting](QPrinter *target) {
                // The progress window runs pending messages; none of them may start a second
                // drawing onto the printer that is being drawn on.
                if (painting)
                    return;
                painting = true;
                // Clears the flag even when print throws; otherwise each later request would
                // return at once and draw nothing.
                const auto done = qScopeGuard([&painting] { painting = false; });
                TReportProgress progress(&dialog, QStringLiteral("Drawing the pages..."),
                                         std::max(prepared.pageCount(), 1));
                prepared.print(*target, [&progress](int pages) { progress.step(pages); });
            }));

    // Saving the prepared report means writing it as a PDF file.
    auto *savePdf = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                QStringLiteral("Save as PDF"), &dialog);
    savePdf->setObjectName(QStringLiteral("savePdfAction"));
    connect(savePdf, &QAction::triggered, &dialog, Guarded([&prepared, &dialog](bool) {
                const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                QString file = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Save as PDF"),
                                                            folder + QStringLiteral("/wordlist.pdf"),
                                                            QStringLiteral("PDF files (*.pdf)"));
                if (file.isEmpty())
                    return;
                // A bare name gets the extension, so "words" becomes "words.pdf"; a name with any
                // suffix is kept as typed.
                if (QFileInfo(file).suffix().isEmpty())
                    file += QStringLiteral(".pdf");
                const WaitScope wait;
                prepared.writePdf(file, kReportTitle);
            }));
    auto *close = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("Close"), &dialog);
    close->setObjectName(QStringLiteral("closeAction"));
    connect(close, &QAction::triggered, &dialog, &QDialog::reject);
    // The toolbar too is reached by searching the dialog's children. If there is none, the two
    // actions are attached to the dialog itself.
    if (auto *toolBar = dialog.findChild<QToolBar *>()) {
        // The layout is fixed to A4 portrait: turning the paper would only cut the pages.
        for (QAction *action : toolBar->actions())
            if (action->text() == QLatin1String("Portrait") || action->text() == QLatin1String("Landscape"))
                action->setVisible(false);
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
        toolBar->addAction(close);
    } else {
        dialog.addAction(savePdf);
        dialog.addAction(close);
    }

    // Done before exec, so the window opens at its final size.
    ShowOnTheWholeArea(dialog, owner);
    dialog.exec();
}
