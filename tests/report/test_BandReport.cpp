/*
 * Checks how a banded report is split into pages, grouped and painted. Most tests start from
 * SmallReport(), change a setting, run prepare() over a source in memory and compare the bands
 * placed on each page with positions worked out by hand. The painting tests go one step further,
 * draw a prepared page into an image and look for dark pixels in chosen areas. The last test
 * covers the text cutting by itself.
 */
#include "report/BandReport.h"
#include "report/support/FakeSource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A 100 x 100 mm page with 10 mm margins: the body runs from 10 to 90 mm, the footer band
// takes 80..90, so details have 10..80 less the title and the column header.
TBandReport SmallReport()
{
    // Each call builds a new report, so a test can change its copy without touching the others.
    TBandReport report;
    report.page.paper = QSizeF(100, 100);
    report.page.margins = QMarginsF(10, 10, 10, 10);
    TReportFont font;
    report.title = TReportBand{"title", TBandKind::Title, 10, {}};
    report.title->elements.push_back(TReportElement::label("t", "TOP", QRectF(0, 1, 80, 5), font));
    report.columnHeader = TReportBand{"header", TBandKind::ColumnHeader, 5, {}};
    report.columnHeader->elements.push_back(TReportElement::label("h", "HEAD", QRectF(0, 0, 30, 4), font));
    report.detail = TReportBand{"detail", TBandKind::Detail, 10, {}};
    report.detail->elements.push_back(TReportElement::dataField("n", "Name", QRectF(0, 1, 30, 5), font));
    report.detail->elements.push_back(TReportElement::dataField("v", "Value", QRectF(35, 1, 45, 5), font));
    report.pageFooter = TReportBand{"footer", TBandKind::PageFooter, 10, {}};
    report.pageFooter->elements.push_back(TReportElement::label("f", "FOOT", QRectF(0, 1, 30, 5), font));
    return report;
}

// One record per entry, with names numbered from 1: {"a", "b"} gives (a, r1, value 1) and (b, r2,
// value 2). The numbers show later which record landed where.
FakeSource Records(const QStringList &groups)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < groups.size(); ++i)
        rows.push_back({groups[i], QStringLiteral("r%1").arg(i + 1), QStringLiteral("value %1").arg(i + 1)});
    return FakeSource({"Group", "Name", "Value"}, std::move(rows));
}

// All records share one group value, so a grouped report would see a single group. A count of 0
// gives an open source without records.
FakeSource Records(int count)
{
    return Records(QStringList(count, QStringLiteral("g")));
}

// "band@top" for every band of a page, with the data field values after a colon.
QStringList Describe(const TPreparedPage &page)
{
    QStringList out;
    for (const auto &placed : page.bands) {
        // Whole millimetres print without decimals, which keeps the expected texts short, as in
        // "header@20".
        QString item = QStringLiteral("%1@%2").arg(placed.band->name).arg(placed.top);
        if (!placed.values.isEmpty())
            item += ":" + placed.values.join(",");
        out << item;
    }
    return out;
}

QStringList DetailNames(const TPreparedReport &report, int page)
{
    QStringList names;
    // Only detail bands count, and their first value is the Name field because SmallReport() adds
    // that element first.
    for (const auto &placed : report.page(page).bands)
        if (placed.band->kind == TBandKind::Detail)
            names << placed.values.at(0);
    return names;
}

} // namespace

// Page one has details from 25 to 80 mm: five of 10 mm end at 75, and a sixth would end at 85.
// Later pages have no title, so their details start at 15 and six fit. Twelve records therefore
// split into 5, 6 and 1.
TEST(BandReportPaging, DetailsFlowOverPagesWithHeaderAndFooterOnEach)
{
    auto source = Records(12);
    const TPreparedReport prepared = SmallReport().prepare(source);
    ASSERT_EQ(prepared.pageCount(), 3);
    EXPECT_EQ(prepared.recordCount(), 12);
    EXPECT_EQ(
        Describe(prepared.page(0)),
        QStringList({"title@10", "header@20", "detail@25:r1,value 1", "detail@35:r2,value 2",
                     "detail@45:r3,value 3", "detail@55:r4,value 4", "detail@65:r5,value 5", "footer@80"}));
    EXPECT_EQ(Describe(prepared.page(1)),
              QStringList({"header@10", "detail@15:r6,value 6", "detail@25:r7,value 7",
                           "detail@35:r8,value 8", "detail@45:r9,value 9", "detail@55:r10,value 10",
                           "detail@65:r11,value 11", "footer@80"}));
    EXPECT_EQ(Describe(prepared.page(2)), QStringList({"header@10", "detail@15:r12,value 12", "footer@80"}));
}

TEST(BandReportPaging, BandEndingExactlyAtTheFooterStillFits)
{
    // 275 bands of 0.2 mm end at 80 mm only up to rounding (the sum runs a hair over); they must
    // all stay on the first page.
    TBandReport report = SmallReport();
    // The room from 25 to 80 mm is 55 mm, and 55 / 0.2 = 275 bands.
    report.detail->height = 0.2;
    // The second count guards the other side: the tolerance for rounding must not let a 276th band
    // slip in.
    for (int count : {275, 276}) {
        auto source = Records(count);
        const TPreparedReport prepared = report.prepare(source);
        EXPECT_EQ(prepared.pageCount(), count == 275 ? 1 : 2) << count;
        EXPECT_EQ(DetailNames(prepared, 0).size(), 275) << count;
    }
}

// A band of 200 mm fits on no page, so a layout that kept looking for enough room would never end.
// It has to place the band on a page that has no detail yet, the first page with its title
// included.
TEST(BandReportPaging, BandTallerThanAPageGetsAPageOfItsOwn)
{
    TBandReport report = SmallReport();
    report.detail->height = 200;
    auto source = Records(3);
    const TPreparedReport prepared = report.prepare(source);
    ASSERT_EQ(prepared.pageCount(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(DetailNames(prepared, page), QStringList({QStringLiteral("r%1").arg(page + 1)}));
}

// The closed cases check more than the page count: FakeSource throws from first() when it is not
// active, so prepare() has to ask active() before it rewinds.
TEST(BandReportPaging, EmptyOrClosedSourceGivesTheFramePage)
{
    struct Case {
        bool active;
        bool printIfEmpty;
        int pages;
    };
    for (const Case c :
         {Case{false, true, 1}, Case{true, true, 1}, Case{false, false, 0}, Case{true, false, 0}}) {
        TBandReport report = SmallReport();
        report.printIfEmpty = c.printIfEmpty;
        FakeSource source({"Group", "Name", "Value"}, {}, c.active);
        const TPreparedReport prepared = report.prepare(source);
        // The check must stop the test here, since page(0) is read next when a page is expected.
        ASSERT_EQ(prepared.pageCount(), c.pages) << c.active << c.printIfEmpty;
        if (c.pages == 1) {
            EXPECT_EQ(Describe(prepared.page(0)), QStringList({"title@10", "header@20", "footer@80"}));
        }
    }
}

TEST(BandReportGroups, GroupChangesAreExactAndForceNewPages)
{
    TBandReport report = SmallReport();
    // The group band has no height, so it takes no room from the details. The final true asks for
    // a new page at each change of group; the key compared is the first character of the Group
    // field.
    report.group = TReportGroup{TReportBand{"group", TBandKind::GroupHeader, 0, {}},
                                LeadingCharacters("Group", 1), true};
    struct Case {
        QStringList groups;
        std::vector<QStringList> pages; // names of the records on each page
    };
    const std::vector<Case> cases = {
        {{"a", "a", "b"}, {{"r1", "r2"}, {"r3"}}},
        {{"apple", "avocado", "Apple"}, {{"r1", "r2"}, {"r3"}}}, // only the first character counts, case too
        {{"a", "b", "a"}, {{"r1"}, {"r2"}, {"r3"}}},             // a group seen before starts anew
        {{"", "", "x", ""}, {{"r1", "r2"}, {"r3"}, {"r4"}}},     // the empty value is a group of its own
    };
    for (const auto &c : cases) {
        auto source = Records(c.groups);
        const TPreparedReport prepared = report.prepare(source);
        // The counts also show that the first group causes no break of its own: "a", "a", "b"
        // gives two pages, not an empty one followed by two.
        ASSERT_EQ(prepared.pageCount(), int(c.pages.size())) << c.groups.join("|").toStdString();
        for (int p = 0; p < prepared.pageCount(); ++p) {
            EXPECT_EQ(DetailNames(prepared, p), c.pages[size_t(p)]) << c.groups.join("|").toStdString();
            const QStringList bands = Describe(prepared.page(p));
            // A page begun by a group change is a full page like the others: the column header is
            // repeated, the title is not, and the footer keeps its place even when few details
            // stand above it.
            EXPECT_EQ(bands.first(), p == 0 ? "title@10" : "header@10");
            EXPECT_EQ(bands.last(), "footer@80");
        }
    }
}

// Seven records of group a fill page one with five and put two on page two, where the details end
// at 35 mm. The record of group b would fit below them, but must still open page three.
TEST(BandReportGroups, GroupLongerThanAPageContinuesAndNextGroupStillBreaks)
{
    TBandReport report = SmallReport();
    report.group = TReportGroup{TReportBand{"group", TBandKind::GroupHeader, 0, {}},
                                LeadingCharacters("Group", 1), true};
    QStringList groups(7, "a");
    groups << "b";
    auto source = Records(groups);
    const TPreparedReport prepared = report.prepare(source);
    ASSERT_EQ(prepared.pageCount(), 3);
    EXPECT_EQ(DetailNames(prepared, 0).size(), 5);
    EXPECT_EQ(DetailNames(prepared, 1), QStringList({"r6", "r7"}));
    EXPECT_EQ(DetailNames(prepared, 2), QStringList({"r8"}));
}

// The group key is one letter, yet the header prints the whole field of the record that opened the
// group: "ant" stands above both ant and ape. From 25 mm the heights add up as 5 + 10 + 10, which
// puts the second header at 50 and its record at 55.
TEST(BandReportGroups, HeaderWithoutForcedPageShowsTheGroupsFirstRecord)
{
    TBandReport report = SmallReport();
    TReportBand header{"group", TBandKind::GroupHeader, 5, {}};
    header.elements.push_back(TReportElement::dataField("g", "Group", QRectF(0, 0, 20, 4), TReportFont()));
    // With false, a group change only places the header in the running page.
    report.group = TReportGroup{header, LeadingCharacters("Group", 1), false};
    auto source = Records({"ant", "ape", "bee"});
    const TPreparedReport prepared = report.prepare(source);
    ASSERT_EQ(prepared.pageCount(), 1);
    EXPECT_EQ(Describe(prepared.page(0)),
              QStringList({"title@10", "header@20", "group@25:ant", "detail@30:r1,value 1",
                           "detail@40:r2,value 2", "group@50:bee", "detail@55:r3,value 3", "footer@80"}));
}

// Case is kept, a leading space counts as a character, and a count beyond the end gives the text
// unchanged: "ab" with 3 stays "ab".
TEST(BandReportGroups, LeadingCharacters)
{
    struct Case {
        QString text;
        int count;
        QString expected;
    };
    for (const Case &c : {Case{"Apple", 1, "A"}, Case{"apple", 1, "a"}, Case{"", 1, ""}, Case{"ab", 3, "ab"},
                          Case{" x", 1, " "}}) {
        FakeSource source({"F"}, {{c.text}});
        source.first();
        // LeadingCharacters() returns a function that reads the current record of the source
        // passed to it, so the source must stand on a record.
        EXPECT_EQ(LeadingCharacters("F", c.count)(source), c.expected) << c.text.toStdString();
    }
}

// Progress may be reported in steps instead of once per record. What is fixed is that the record
// count rises from call to call and that the last call carries the final totals.
TEST(BandReportProgress, HearsEveryRecordByTheEnd)
{
    std::vector<std::pair<int, int>> calls;
    auto source = Records(3000);
    const TPreparedReport prepared = SmallReport().prepare(
        source, [&calls](int records, int pages) { calls.emplace_back(records, pages); });
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(3000, prepared.pageCount()));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LT(calls[i - 1].first, calls[i].first);
}

// Painting: 10 pixels per millimetre on a white 100 x 100 mm image.
class BandReportPainting : public ::testing::Test {
protected:
    static QImage Paint(const TPreparedReport &prepared, int page = 0)
    {
        QImage image(1000, 1000, QImage::Format_RGB32);
        // 10000 dots per metre are 10 per millimetre. The painter takes its scale from the image,
        // so the areas in the tests are millimetres times 10.
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        image.fill(Qt::white);
        QPainter painter(&image);
        prepared.paintPage(painter, image, page);
        return image;
    }
    // Tells whether the area holds a pixel darker than middle grey. The pale rim that smoothing
    // leaves around glyphs does not count.
    static bool Ink(const QImage &image, QRect area)
    {
        // Pixels outside the image cannot be read, so the area is clipped first; if nothing is
        // left, the loops do not run and the answer is false.
        area &= image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }
};

TEST_F(BandReportPainting, LongTextIsCutAtTheColumnEdgeNotWrapped)
{
    TBandReport report = SmallReport();
    // Sixty wide letters far exceed the 30 mm column. The value stays empty because its column
    // starts at 45 mm, inside the area that must be free of ink.
    auto source = FakeSource({"Name", "Value"}, {{QString(60, 'W'), ""}});
    const QImage image = Paint(report.prepare(source));
    // The name column spans 10..40 mm across, the detail's text 26..31 mm down.
    EXPECT_TRUE(Ink(image, QRect(380, 260, 20, 50)));   // it reaches the edge
    EXPECT_FALSE(Ink(image, QRect(401, 250, 599, 80))); // and nothing passes it
    EXPECT_FALSE(Ink(image, QRect(100, 311, 300, 90))); // nor does a second line appear
}

TEST_F(BandReportPainting, LineBelowFollowsTheLabelsBottomEdge)
{
    TBandReport report = SmallReport();
    report.columnHeader->elements[0].lineBelow = true;
    report.columnHeader->elements[0].text.clear(); // only the line, so no glyph can be mistaken for it
    // Without records nothing is printed in the detail area, so the page holds just the title, the
    // line and the footer.
    auto source = Records(0);
    const QImage image = Paint(report.prepare(source));
    // Header band at 20 mm, label 0..4 mm inside it, 10..40 mm across: the line lies at y = 24 mm.
    for (int x : {105, 250, 395})
        EXPECT_TRUE(Ink(image, QRect(x, 238, 1, 4))) << x;
    // The area stops at 23.6 mm, above the line, and shows that the emptied label leaves no ink.
    // The next check starts at 40.5 mm, to the right of the label, where the line must have ended.
    EXPECT_FALSE(Ink(image, QRect(100, 200, 300, 36)));
    EXPECT_FALSE(Ink(image, QRect(405, 235, 50, 10)));
}

TEST_F(BandReportPainting, PreparedPagesOutliveTheirLayout)
{
    // The report lives on the heap so that it can be destroyed before painting. Prepared pages
    // refer to their bands by pointer, and those bands must stay valid without the report.
    auto report = std::make_unique<TBandReport>(SmallReport());
    auto source = FakeSource({"Name", "Value"}, {{"WWW", "x"}});
    const TPreparedReport prepared = report->prepare(source);
    report.reset();
    const QImage image = Paint(prepared);
    EXPECT_TRUE(Ink(image, QRect(100, 260, 100, 50)));
}

// The cut keeps the character that crosses the column edge, so that clipping can trim it there
// instead of leaving a gap.
TEST(TextCut, KeepsEveryCharacterThatBeginsInsideTheColumn)
{
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    QFont font("Arial");
    font.setPointSizeF(10);
    // The metrics use the same device as the cut. With another resolution the widths would differ
    // and the comparisons below would mean nothing.
    const QFontMetricsF metrics(font, &device);
    const QString text = "The quick brown fox jumps over the lazy dog";
    const qreal full = metrics.horizontalAdvance(text);

    EXPECT_EQ(TextCutToWidth(text, font, device, full + 1), text);
    EXPECT_EQ(TextCutToWidth(QString(), font, device, 10), QString());
    // One pixel is narrower than the first letter, so this width checks that at least one
    // character is kept.
    for (qreal width : {full / 2, full / 3, 1.0}) {
        const QString cut = TextCutToWidth(text, font, device, width);
        ASSERT_FALSE(cut.isEmpty());
        EXPECT_TRUE(text.startsWith(cut));
        // Together the two checks allow just one length: without its last character the cut is
        // narrower than the column, with it the cut reaches the edge.
        EXPECT_LT(metrics.horizontalAdvance(cut.chopped(1)), width) << width;
        EXPECT_GE(metrics.horizontalAdvance(cut), width) << width;
    }
}
