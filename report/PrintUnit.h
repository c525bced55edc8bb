#pragma once

#include "report/BandReport.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPrintPreviewDialog;
class TTableDBF;

// The preview's caption and the print job's name.
extern const QString kReportTitle;
// The page footer of the word list: the program's name and version.
extern const QString kReportFooterText;

// Gives the preview the available area of the owner's screen (maximized where a window manager
// does that) with the page width filling the window.
void ShowOnTheWholeArea(QPrintPreviewDialog &dialog, const QWidget *owner);

// Holds the word list layout; never shown itself. The report reads a table object as its grid
// shows it and groups the records by the first character of their word, one page per group.
class TPrintForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget *parent = nullptr);

    // The word list layout.
    TBandReport QuickRep1;

    // Prepares the pages, shows them in the print preview (on the whole screen, the page width
    // filling it) and returns when the preview is closed. The table is left on its last record.
    void Preview(TTableDBF *table);
    // The same for any record source of `records` rows; `prepared` is called once the pages are
    // made, before the preview shows them.
    void Preview(TReportDataSource &source, int records, const std::function<void()> &prepared = {});
    // Prepares the pages and writes them as a PDF file. The table is left on its last record.
    void RenderPdf(TTableDBF *table, const QString &fileName);

    // The same for any record source, with the report's colours taken from the current palette.
    TPreparedReport Prepare(TReportDataSource &source, const std::function<void(int, int)> &progress = {});
    void RenderPdf(TReportDataSource &source, const QString &fileName);

private:
    void showPreview(TPreparedReport &prepared, QWidget *owner);
};
