#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFont;
class QPainter;
class QPagedPaintDevice;
class QPaintDevice;

// A small band report engine: a layout of bands holding labels and data fields, filled from a
// data source record by record, broken into pages, and painted onto any paged device. Sizes and
// positions are millimetres; band positions are relative to the band's top left corner.

// The records a report reads, as a cursor.
class TReportDataSource {
public:
    virtual ~TReportDataSource() = default;
    virtual bool active() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The text of a field of the current record.
    virtual QString fieldText(const QString &field) const = 0;
};

struct TReportFont {
    QString family = QStringLiteral("Arial");
    qreal pointSize = 10;
    bool underline = false;
    bool bold = false;
    QColor color = Qt::black;
};

// A label prints its text; a data field prints the current record's field.
struct TReportElement {
    enum class Kind { Label, DataField };
    Kind kind = Kind::Label;
    QString name;
    QString text; // the label's text, or the data field's field name
    QRectF geometry;
    TReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool lineBelow = false; // a thin line along the bottom edge

    static TReportElement label(const QString &name, const QString &text, const QRectF &geometry,
                                const TReportFont &font, Qt::Alignment alignment = Qt::AlignLeft);
    static TReportElement dataField(const QString &name, const QString &field, const QRectF &geometry,
                                    const TReportFont &font, Qt::Alignment alignment = Qt::AlignLeft);
};

enum class TBandKind { Title, ColumnHeader, GroupHeader, Detail, PageFooter };

struct TReportBand {
    QString name;
    TBandKind kind = TBandKind::Detail;
    qreal height = 0;
    std::vector<TReportElement> elements;
};

// The group value of the current record; a change of value starts a new group.
using TGroupExpression = std::function<QString(const TReportDataSource &)>;
// The first count characters of a field (fewer when the text is shorter).
TGroupExpression LeadingCharacters(const QString &field, int count);

struct TReportGroup {
    TReportBand header;
    TGroupExpression expression;
    bool forceNewPage = true; // every group but the first starts on a new page
};

struct TPageSetup {
    QSizeF paper{210, 297}; // A4 portrait
    QMarginsF margins{10, 10, 10, 10};
    qreal printableWidth() const { return paper.width() - margins.left() - margins.right(); }
    qreal bodyTop() const { return margins.top(); }
    qreal bodyBottom() const { return paper.height() - margins.bottom(); }
};

// One band as placed on a prepared page: where it went and the values of its data fields.
struct TPlacedBand {
    const TReportBand *band = nullptr;
    qreal top = 0;      // from the paper's top edge
    QStringList values; // one per data field, in element order
};

struct TPreparedPage {
    std::vector<TPlacedBand> bands;
};

class TBandReport;

// The finished pages of one run; owns a copy of the layout it was made from, so it can be painted
// any number of times.
class TPreparedReport {
public:
    int pageCount() const { return int(pages_.size()); }
    const TPreparedPage &page(int index) const { return pages_.at(size_t(index)); }
    const TPageSetup &pageSetup() const { return *setup_; }
    int recordCount() const { return records_; }

    // Paints one page; the painter is open on device and its origin is the paint rectangle's
    // corner, which lies offsetMm from the paper's top left corner.
    void paintPage(QPainter &painter, const QPaintDevice &device, int index, QPointF offsetMm = {}) const;
    // Paints every page onto a paged device (a printer or a PDF writer) already set up for the paper.
    // progress, when given, hears the number of pages painted so far.
    void print(QPagedPaintDevice &device, const std::function<void(int)> &progress = {}) const;
    // Writes the pages as a PDF file; throws EWriteError when the file cannot be written.
    void writePdf(const QString &fileName, const QString &title) const;

private:
    friend class TBandReport;
    std::shared_ptr<const TPageSetup> setup_;
    std::shared_ptr<const std::vector<std::unique_ptr<TReportBand>>> layout_;
    std::vector<TPreparedPage> pages_;
    int records_ = 0;
};

class TBandReport {
public:
    TPageSetup page;
    std::optional<TReportBand> title;
    std::optional<TReportBand> columnHeader;
    std::optional<TReportGroup> group;
    std::optional<TReportBand> detail;
    std::optional<TReportBand> pageFooter;
    bool printIfEmpty = true;

    // Reads the source from its first record to its end and lays out the pages. An inactive or
    // empty source gives one page with title, column header and page footer (or no page at all
    // when printIfEmpty is off). progress, when given, hears (records read, pages begun) now and then.
    TPreparedReport prepare(TReportDataSource &source,
                            const std::function<void(int, int)> &progress = {}) const;
};

// The part of text that a column of the given width (device pixels) shows: every character that
// begins before the column's right edge; the last one may be cut through by the edge.
QString TextCutToWidth(const QString &text, const QFont &font, const QPaintDevice &device, qreal width);
