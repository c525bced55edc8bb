#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// What a PDF file shows, as read back by pdftotext.
struct PdfWord {
    QString text;
    QRectF box; // millimetres from the page's top left corner
};

struct PdfPage {
    QStringList lines; // non-empty lines of the page in layout mode, trimmed
    std::vector<PdfWord> words;
    QSizeF size; // millimetres

    bool contains(const QString &text) const;
    const PdfWord *word(const QString &text) const; // the first word with exactly this text
};

std::vector<PdfPage> ReadPdf(const QString &fileName);
