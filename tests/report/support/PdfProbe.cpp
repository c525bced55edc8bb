/*
 * Reads a PDF back through the pdftotext program so that tests can check what its pages show.
 * ReadPdf runs the program twice: the first output gives the text lines, the second the page sizes
 * and word boxes, and the two are joined by page order. A failed run surfaces as an exception.
 */
#include "report/support/PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// A point is 1/72 inch, so a width of 595 points becomes 595 * 25.4 / 72 = 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

QString Run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    // The wait also returns false when the program could not be started, so a machine without
    // pdftotext ends up here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("pdftotext failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The ampersand must come last: replaced first, "&amp;lt;" would become "&lt;" and then "<",
    // although the page shows "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

// Lines are searched one at a time, so a text broken over two lines is not found.
bool PdfPage::contains(const QString &text) const
{
    for (const auto &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

// The result points into words: it holds only while the page exists and its words are not changed.
// Null means no match.
const PdfWord *PdfPage::word(const QString &text) const
{
    for (const auto &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

std::vector<PdfPage> ReadPdf(const QString &fileName)
{
    std::vector<PdfPage> pages;
    QStringList layoutPages =
        Run({QStringLiteral("-layout"), fileName, QStringLiteral("-")}).split(QChar(u'\f'));
    // A form feed ends each page, so the split leaves an empty piece after the last one that is no
    // page.
    if (!layoutPages.isEmpty() && layoutPages.last().trimmed().isEmpty())
        layoutPages.removeLast();
    for (const QString &text : layoutPages) {
        PdfPage page;
        for (const QString &line : text.split(QChar(u'\n')))
            if (!line.trimmed().isEmpty())
                page.lines.append(line.trimmed());
        pages.push_back(page);
    }

    const QString html = Run({QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    static const QRegularExpression pageRx(
        QStringLiteral(R"rx(<page width="([\d.]+)" height="([\d.]+)">)rx"));
    static const QRegularExpression wordRx(QStringLiteral(
        R"rx(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)rx"));
    const QStringList htmlPages = html.split(QStringLiteral("</page>"));
    size_t index = 0;
    for (const QString &chunk : htmlPages) {
        const auto head = pageRx.match(chunk);
        // The piece after the last closing page tag has no page head.
        if (!head.hasMatch())
            continue;
        if (index >= pages.size())
            pages.emplace_back();
        PdfPage &page = pages[index++];
        page.size =
            QSizeF(head.captured(1).toDouble() * kMmPerPoint, head.captured(2).toDouble() * kMmPerPoint);
        for (auto it = wordRx.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            const QPointF topLeft(m.captured(1).toDouble() * kMmPerPoint,
                                  m.captured(2).toDouble() * kMmPerPoint);
            const QPointF bottomRight(m.captured(3).toDouble() * kMmPerPoint,
                                      m.captured(4).toDouble() * kMmPerPoint);
            page.words.push_back({Unescape(m.captured(5)), QRectF(topLeft, bottomRight)});
        }
    }
    if (index != pages.size())
        throw std::runtime_error("pdftotext gave different page counts");
    return pages;
}
