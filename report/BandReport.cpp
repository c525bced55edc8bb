/*
 * Turns a band layout and a record cursor into finished pages, then paints those pages.
 * Preparation walks the source once, stacking bands downwards in millimetres and storing each
 * band's field texts beside its position, so painting needs no source. Painting scales millimetres
 * to the device's resolution and fits each text to its box. Printing and PDF output both go
 * through the same page painter and differ in how they set up the device and its origin.
 */
#include "report/BandReport.h"

#include "common/Errors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <unordered_map>

namespace {

constexpr qreal kMmPerInch = 25.4;
constexpr qreal kLineWidthMm = 0.2;
// Band heights are given to hundredths of a millimetre; sums of them must not miss a fit by rounding.
constexpr qreal kFitTolerance = 1e-6;
constexpr int kProgressEvery = 1024;

QFont ToQFont(const TReportFont &spec)
{
    QFont font(spec.family);
    font.setPointSizeF(spec.pointSize);
    font.setUnderline(spec.underline);
    font.setBold(spec.bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

TReportElement TReportElement::label(const QString &name, const QString &text, const QRectF &geometry,
                                     const TReportFont &font, Qt::Alignment alignment)
{
    return {Kind::Label, name, text, geometry, font, alignment, false};
}

TReportElement TReportElement::dataField(const QString &name, const QString &field, const QRectF &geometry,
                                         const TReportFont &font, Qt::Alignment alignment)
{
    return {Kind::DataField, name, field, geometry, font, alignment, false};
}

// The field name and count are captured by copy, so the expression outlives the arguments. With a
// count of 1, "Apple" and "Arc" both give "A" and share a group.
TGroupExpression LeadingCharacters(const QString &field, int count)
{
    return [field, count](const TReportDataSource &source) { return source.fieldText(field).left(count); };
}

namespace {

// A binary search over prefix lengths, which relies on the advance growing with the length. With
// characters 10 wide and a width of 25, "ABCDE" has a longest prefix of 2 below the edge, so 3
// characters are kept.
QString CutToWidth(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest prefix whose advance stays left of the edge; the character after it still
    // begins inside the column, so it is kept and cut by the clip.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        // Rounding up is what ends the loop: with low 1 and high 2, rounding down would give mid 1
        // again and low would never move.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) < width)
            low = mid;
        else
            high = mid - 1;
    }
    qsizetype keep = std::min(low + 1, text.size());
    // A character outside the basic plane takes two code units; stopping after the first would
    // leave half a character.
    if (keep < text.size() && text.at(keep - 1).isHighSurrogate())
        ++keep;
    return text.left(keep);
}

} // namespace

// Uses the same cut as paintPage, so the result agrees with the painted page when font, device
// metrics and width are the same.
QString TextCutToWidth(const QString &text, const QFont &font, const QPaintDevice &device, qreal width)
{
    return CutToWidth(text, QFontMetricsF(font, &device), width);
}

TPreparedReport TBandReport::prepare(TReportDataSource &source,
                                     const std::function<void(int, int)> &progress) const
{
    // The prepared report keeps its own copy of the bands, so later edits of the layout cannot
    // reach pages already made.
    auto layout = std::make_shared<std::vector<std::unique_ptr<TReportBand>>>();
    // Placed bands hold raw pointers to these copies. Each copy has its own allocation, so a
    // growing vector moves only the owning pointers and the bands stay where they are.
    auto keep = [&layout](const std::optional<TReportBand> &band) -> const TReportBand * {
        if (!band)
            return nullptr;
        layout->push_back(std::make_unique<TReportBand>(*band));
        return layout->back().get();
    };
    const TReportBand *titleBand = keep(title);
    const TReportBand *headerBand = keep(columnHeader);
    const TReportBand *groupBand = group ? keep(group->header) : nullptr;
    const TReportBand *detailBand = keep(detail);
    const TReportBand *footerBand = keep(pageFooter);

    TPreparedReport report;
    report.setup_ = std::make_shared<const TPageSetup>(page);
    report.layout_ = layout;
    auto &pages = report.pages_;

    // The footer's height is set aside on every page: paper 297 high with a bottom margin of 10
    // and a footer of 8 leaves the body ending at 279.
    const qreal footerTop = page.bodyBottom() - (footerBand ? footerBand->height : 0);
    qreal y = page.bodyTop();
    bool bodyEmpty = true; // nothing but title and column header on the current page

    // Takes the data fields in element order and skips labels; paintPage counts through the
    // elements the same way to find each value again.
    auto values = [&source](const TReportBand &band) {
        QStringList result;
        for (const auto &element : band.elements)
            if (element.kind == TReportElement::Kind::DataField)
                result.append(source.fieldText(element.text));
        return result;
    };
    // Needs a page to have been begun. The field values must be read beforehand, while the cursor
    // is still on their record.
    auto place = [&](const TReportBand *band, QStringList fieldValues = {}) {
        if (!band)
            return;
        pages.back().bands.push_back({band, y, std::move(fieldValues)});
        y += band->height;
    };
    auto beginPage = [&]() {
        pages.emplace_back();
        y = page.bodyTop();
        bodyEmpty = true;
        if (pages.size() == 1)
            place(titleBand);
        place(headerBand);
    };
    // The footer goes to its fixed place and leaves y alone, however full the body is.
    auto endPage = [&]() {
        if (footerBand)
            pages.back().bands.push_back({footerBand, footerTop, {}});
    };
    // A band too tall for an empty page goes there anyway rather than break pages forever.
    auto makeRoom = [&](const TReportBand *band) {
        // A band of 9 at y 270 with the footer at 279 just fits; a band of 10 moves to a new page.
        if (band && !bodyEmpty && y + band->height > footerTop + kFitTolerance) {
            endPage();
            beginPage();
        }
    };

    // The cursor is moved only when the source is active, and eof is asked only after first.
    const bool hasRecords = source.active() && (source.first(), !source.eof());
    if (!hasRecords) {
        if (printIfEmpty) {
            beginPage();
            endPage();
        }
        return report;
    }

    beginPage();
    QString groupValue;
    int records = 0;
    for (; !source.eof(); source.next()) {
        if (group) {
            QString value = group->expression ? group->expression(source) : QString();
            // The record count is tested as well because a first group value that is empty equals
            // the initial groupValue and would otherwise get no header.
            if (records == 0 || value != groupValue) {
                // A page that holds no detail yet is used as it is, so the break leaves no blank
                // page behind.
                if (records > 0 && group->forceNewPage && !bodyEmpty) {
                    endPage();
                    beginPage();
                }
                makeRoom(groupBand);
                place(groupBand, values(*groupBand));
                groupValue = std::move(value);
            }
        }
        if (detailBand) {
            makeRoom(detailBand);
            place(detailBand, values(*detailBand));
            // Group headers leave the flag set, so a header that opens a page keeps its first
            // detail below it, even if that detail is too tall.
            bodyEmpty = false;
        }
        ++records;
        if (progress && records % kProgressEvery == 0)
            progress(records, int(pages.size()));
    }
    endPage();
    report.records_ = records;
    // Reports the final totals, whatever the count: 2,500 records give calls at 1024, 2048 and
    // 2500.
    if (progress)
        progress(records, int(pages.size()));
    return report;
}

// Works through the placed bands in order, painting each element's text and then its line. The
// index must be within the page count, as page() throws for others.
void TPreparedReport::paintPage(QPainter &painter, const QPaintDevice &device, int index,
                                QPointF offsetMm) const
{
    // The two axes are scaled apart, since a device may have different resolutions; at 600 dpi, 10
    // mm becomes about 236 units.
    const qreal sx = device.logicalDpiX() / kMmPerInch;
    const qreal sy = device.logicalDpiY() / kMmPerInch;
    auto toDevice = [&](const QRectF &mm) {
        return QRectF((mm.left() - offsetMm.x()) * sx, (mm.top() - offsetMm.y()) * sy, mm.width() * sx,
                      mm.height() * sy);
    };
    const qreal left = setup_->margins.left();
    // Fonts and their metrics per element, made once per page rather than once per text.
    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };
    // Keyed by element address, which is stable because the report owns its bands. The references
    // handed out stay valid too, as an unordered_map does not move its elements when it grows.
    std::unordered_map<const TReportElement *, Face> faces;
    auto faceOf = [&](const TReportElement &element) -> const Face & {
        auto found = faces.find(&element);
        if (found == faces.end()) {
            QFont font = ToQFont(element.font);
            QFontMetricsF metrics(font, &device);
            found = faces.emplace(&element, Face{std::move(font), std::move(metrics)}).first;
        }
        return found->second;
    };

    // The pen, font and clip changed below are given back to the caller by the matching restore.
    painter.save();
    for (const TPlacedBand &placed : page(index).bands) {
        int field = 0;
        for (const TReportElement &element : placed.band->elements) {
            const QRectF box = toDevice(element.geometry.translated(left, placed.top));
            const QString &text = element.kind == TReportElement::Kind::Label
                                      ? element.text
                                      : (field < placed.values.size() ? placed.values.at(field) : QString());
            // The counter moves on even for an empty value; otherwise the next data field would
            // print its neighbour's text.
            if (element.kind == TReportElement::Kind::DataField)
                ++field;
            if (!text.isEmpty()) {
                const Face &face = faceOf(element);
                const qreal advance = face.metrics.horizontalAdvance(text);
                painter.setFont(face.font);
                painter.setPen(element.font.color);
                // drawText with a point takes the baseline, so the ascent is added to bring the
                // top of the text to the top of the box.
                const qreal baseline = box.top() + face.metrics.ascent();
                if (advance <= box.width()) {
                    // Drawn at its baseline: a text that fits needs neither a clip nor a layout.
                    const Qt::Alignment horizontal = element.alignment & Qt::AlignHorizontal_Mask;
                    // In a box 100 wide, a text of 60 starts 20 in when centred and 40 in when
                    // aligned right.
                    qreal x = box.left();
                    if (horizontal & Qt::AlignHCenter)
                        x += (box.width() - advance) / 2;
                    else if (horizontal & Qt::AlignRight)
                        x += box.width() - advance;
                    painter.drawText(QPointF(x, baseline), text);
                } else {
                    // A cut text starts at the left edge whatever its alignment, as it fills the column.
                    painter.setClipRect(box);
                    painter.drawText(QPointF(box.left(), baseline),
                                     CutToWidth(text, face.metrics, box.width()));
                    // Left on, the clip would also cut the texts drawn after this one.
                    painter.setClipping(false);
                }
            }
            if (element.lineBelow) {
                // The width is scaled from millimetres, so the line looks equally thick on any
                // device; the flat caps keep it from reaching past the box.
                painter.setPen(QPen(Qt::black, kLineWidthMm * sy, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(box.bottomLeft(), box.bottomRight());
            }
        }
    }
    painter.restore();
}

void TPreparedReport::print(QPagedPaintDevice &device, const std::function<void(int)> &progress) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EWriteError(QStringLiteral("Cannot print the report"));
    // The painter's origin is the corner of the printable area, so that offset is taken off: with
    // an unprintable edge of 4 mm, an element at 10 mm is drawn at 6 mm.
    const QPointF offset = device.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    for (int i = 0; i < pageCount(); ++i) {
        // Opening the painter already starts the first page, so a new one is asked for only from
        // the second on.
        if (i > 0 && !device.newPage())
            throw EWriteError(QStringLiteral("Cannot begin page %1 of the report").arg(i + 1));
        paintPage(painter, device, i, offset);
        if (progress)
            progress(i + 1);
    }
    if (!painter.end())
        throw EWriteError(QStringLiteral("Cannot finish the report"));
}

void TPreparedReport::writePdf(const QString &fileName, const QString &title) const
{
    QPdfWriter writer(fileName);
    // paintPage reads this resolution back from the writer as its scale.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Kwirdel"));
    // Without margins the painter's origin is the paper's corner, which is why paintPage is called
    // with no offset. The layout is set before the painter opens so that it holds for the first
    // page.
    writer.setPageLayout(QPageLayout(QPageSize(setup_->paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EWriteError(QStringLiteral("Cannot write %1").arg(fileName));
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, writer, i);
    }
    // Closing can fail even after every page was painted, so the file counts as written only once
    // this succeeds.
    if (!painter.end())
        throw EWriteError(QStringLiteral("Cannot write %1").arg(fileName));
}
