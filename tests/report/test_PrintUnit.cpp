/*
 * Renders the word list to a PDF in a temporary folder, reads it back as text and checks page
 * breaks, titles, headings, footers, positions, clipping and record order. Records go through a
 * data source into the print form, ReadPdf returns the pages, and Parse sorts their lines into a
 * WordListPage that the tests compare with literal lists. A derived fixture swaps the made-up
 * records for an open table, to check order, filters, the cursor and what happens once the table
 * is closed. Renderings within a test share one file path, so each must be read back before the
 * next begins.
 */
#include "report/PrintUnit.h"
#include "report/TableDataSource.h"
#include "report/support/FakeSource.h"
#include "report/support/PdfProbe.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

// One page of the word list as pdftotext reads it.
struct WordListPage {
    bool title = false;
    bool headings = false;
    bool footer = false;
    QStringList words;        // the records' words, top to bottom
    QStringList descriptions; // and their descriptions
    QStringList other;        // any line that is none of the above
};

// Sorts each line by the first test it passes, so the order of the tests matters: the headings
// line would also split into two columns and be taken for a record if it were not recognised
// first. A row whose two columns are less than two blanks apart does not split and lands in other.
WordListPage Parse(const PdfPage &page)
{
    static const QRegularExpression headings(QStringLiteral("^Word\\s{2,}Description$"));
    static const QRegularExpression columns(QStringLiteral("\\s{2,}"));
    WordListPage out;
    for (const QString &line : page.lines) {
        if (line == QLatin1String("Kwirdel"))
            out.title = true;
        else if (headings.match(line).hasMatch())
            out.headings = true;
        else if (line == kReportFooterText)
            out.footer = true;
        else if (const QStringList parts = line.split(columns); parts.size() == 2) {
            // Both lists grow together, so the same index in words and descriptions means the same
            // record.
            out.words << parts[0];
            out.descriptions << parts[1];
        } else
            out.other << line;
    }
    return out;
}

class WordListReport : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own folder, which goes
    // away with the fixture.
    QTemporaryDir dir;
    TPrintForm form;

    QString pdf() const { return dir.filePath(QStringLiteral("list.pdf")); }

    std::vector<PdfPage> Render(TReportDataSource &source)
    {
        form.RenderPdf(source, pdf());
        return ReadPdf(pdf());
    }

    // Gives each word a description made from it, so "ANT" is printed with "clue of ANT" and a
    // test can tell whether a description stayed beside its word. The single blanks in it do not
    // count as a column gap in Parse.
    std::vector<WordListPage> RenderWords(const QStringList &words)
    {
        std::vector<std::pair<QString, QString>> records;
        for (const QString &word : words)
            records.emplace_back(word, "clue of " + word);
        // Render takes a non-const reference, so the source needs a name and cannot be passed as a
        // temporary.
        auto source = WordSource(records);
        std::vector<WordListPage> pages;
        for (const PdfPage &page : Render(source))
            pages.push_back(Parse(page));
        return pages;
    }

    // Every page has the headings and the footer and nothing unexpected; only the first the title.
    static void ExpectFrames(const std::vector<WordListPage> &pages)
    {
        // These are EXPECT checks, so one bad page does not hide the state of the pages after it.
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].title, i == 0) << "page " << i + 1;
            EXPECT_TRUE(pages[i].headings) << "page " << i + 1;
            EXPECT_TRUE(pages[i].footer) << "page " << i + 1;
            EXPECT_TRUE(pages[i].other.isEmpty()) << pages[i].other.join('|').toStdString();
        }
    }
};

// Numbered("A", 3) gives A001, A002, A003. The shared first letter keeps the words in one group,
// and the three digits keep their text order equal to their count up to 999.
QStringList Numbered(const QString &stem, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << stem + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
    return out;
}

} // namespace

TEST_F(WordListReport, NothingToPrintGivesOneFramePage)
{
    // An active source without records and an inactive source must both print a page with its
    // title, headings and footer rather than no page.
    for (bool active : {true, false}) {
        auto source = WordSource({}, active);
        const auto pages = Render(source);
        ASSERT_EQ(pages.size(), 1u) << active;
        const WordListPage page = Parse(pages[0]);
        EXPECT_TRUE(page.title && page.headings && page.footer) << active;
        EXPECT_TRUE(page.words.isEmpty() && page.other.isEmpty()) << pages[0].lines.join('|').toStdString();
    }
}

TEST_F(WordListReport, EveryFirstCharacterBeginsAPage)
{
    struct Case {
        const char *what;
        QStringList words;
        std::vector<QStringList> pages;
    };
    // A page ends where the first character differs from that of the record before, not once per
    // letter. "by counter" shows it: ANT, BEE, AXE take three pages and A comes up twice, while
    // the neighbours BAT and BUS share one. The comparison heeds case, so "ant" and "Apple" are
    // parted, and it looks at one character, so "1A" and "1B" stay together.
    const std::vector<Case> cases = {
        {"by word", {"ANT", "APE", "BAT", "BEE"}, {{"ANT", "APE"}, {"BAT", "BEE"}}},
        {"by counter",
         {"ANT", "BEE", "AXE", "BAT", "BUS", "CAT"},
         {{"ANT"}, {"BEE"}, {"AXE"}, {"BAT", "BUS"}, {"CAT"}}},
        {"case differs", {"apple", "ant", "Apple", "APE"}, {{"apple", "ant"}, {"Apple", "APE"}}},
        {"digits and signs", {"1A", "1B", "-X", "-Y"}, {{"1A", "1B"}, {"-X", "-Y"}}},
    };
    for (const auto &c : cases) {
        const auto pages = RenderWords(c.words);
        // The page counts must agree before the loop below uses one index for both lists.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
        ExpectFrames(pages);
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].words, c.pages[i]) << c.what << " page " << i + 1;
            for (int r = 0; r < pages[i].words.size(); ++r)
                EXPECT_EQ(pages[i].descriptions[r], "clue of " + pages[i].words[r]);
        }
    }
}

TEST_F(WordListReport, EmptyWordIsAGroupOfItsOwn)
{
    // Two empty words in a row count as equal and share a page; the first word with a letter
    // starts the next one. The text is looked up in the raw page, not in Parse's columns.
    auto source = WordSource({{"", "no word"}, {"", "none either"}, {"A", "letter"}});
    const auto pages = Render(source);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].contains("no word") && pages[0].contains("none either"));
    EXPECT_FALSE(pages[0].contains("letter"));
    EXPECT_TRUE(pages[1].contains("letter"));
}

TEST_F(WordListReport, LongGroupContinuesOnPagesWithHeadingsAndFooter)
{
    // 48 records fit under the title and the headings, 49 on a page without the title.
    const QStringList a = Numbered("A", 110);
    // The two B records must open a fourth page although the third still has plenty of room.
    const QStringList b = Numbered("B", 2);
    const auto pages = RenderWords(a + b);
    // With the measures used in the layout test below, rows have 297 - 10 - 8.47 - 24.02 = 254.51
    // mm under title and headings, which holds 48 rows of 5.29 mm. Without the 6.61 mm title there
    // are 261.12 mm, enough for 49.
    ASSERT_EQ(pages.size(), 4u);
    ExpectFrames(pages);
    EXPECT_EQ(pages[0].words, a.mid(0, 48));
    EXPECT_EQ(pages[1].words, a.mid(48, 49));
    // 48 + 49 = 97 records are printed by now, so this page takes the last 13, A098 to A110.
    EXPECT_EQ(pages[2].words, a.mid(97));
    EXPECT_EQ(pages[3].words, b);
}

TEST_F(WordListReport, BandsSitWhereTheLayoutPutsThem)
{
    auto source = WordSource({{"ANT", "insect"}, {"APE", "primate"}});
    const auto pages = Render(source);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage &page = pages[0];
    EXPECT_NEAR(page.size.width(), 210, 0.5);
    EXPECT_NEAR(page.size.height(), 297, 0.5);

    struct Where {
        QString word;
        double left; // mm from the paper's left edge; negative: centred on -left
        double top;  // the label's top, mm from the paper's top edge
    };
    // The first record's band starts at 24.02 mm: the 10 mm margin, the 6.61 mm title band and the
    // 7.41 mm headings band. Labels sit 2.12 mm below the top of their band, which puts ANT at
    // 26.14 mm and APE, one row of 5.29 mm further down, at 31.43 mm.
    const double detail = 10 + 6.61 + 7.41;
    // A left of -105 asks for a centre at 105 mm, the middle of the 210 mm page, while -1 means
    // that the horizontal position is not checked. The footer row counts up from the bottom edge:
    // 297 - 10 - 8.47 + 2.12 = 280.65 mm.
    for (const Where &w :
         {Where{"Kwirdel", -105, 12.12}, Where{"Word", 10, 18.73}, Where{"Description", 71.38, 18.73},
          Where{"ANT", 10, detail + 2.12}, Where{"insect", 71.38, detail + 2.12},
          Where{"APE", 10, detail + 5.29 + 2.12}, Where{"primate", 71.38, detail + 5.29 + 2.12},
          Where{"1.0.0", -1, 297 - 10 - 8.47 + 2.12}}) {
        const PdfWord *found = nullptr;
        // The first match on the page is kept. The "1.0.0" entry also accepts whatever word the
        // footer text ends with, so the footer is found even if its last word changes.
        for (const auto &candidate : page.words)
            if (!found && (candidate.text == w.word ||
                           (w.word == "1.0.0" && kReportFooterText.endsWith(candidate.text))))
                found = &candidate;
        ASSERT_NE(found, nullptr) << w.word.toStdString();
        if (w.left < -1) {
            EXPECT_NEAR(found->box.center().x(), -w.left, 0.5) << w.word.toStdString();
        } else if (w.left >= 0) {
            EXPECT_NEAR(found->box.left(), w.left, 0.5) << w.word.toStdString();
        }
        // The glyph box starts a little below the label's top edge, never above it.
        EXPECT_GE(found->box.top(), w.top - 0.2) << w.word.toStdString();
        EXPECT_LE(found->box.top(), w.top + 1.0) << w.word.toStdString();
    }
    // Headings, title and footer at 10 pt, records at 8 pt.
    const double heading = page.word("Word")->box.height();
    const double record = page.word("ANT")->box.height();
    // 8 pt over 10 pt gives 0.8. A ratio does not depend on how much taller than the font size the
    // glyph boxes are.
    EXPECT_NEAR(record / heading, 0.8, 0.05);
    // 10 pt is 3.53 mm, and with a line height factor of 1.15 about 4.06 mm. The wide tolerance
    // leaves room for the metrics of the font in use.
    EXPECT_NEAR(heading, 10 * 25.4 / 72 * 1.15, 1.0);
}

TEST_F(WordListReport, LongDescriptionIsCutAtTheColumnEdge)
{
    QStringList parts;
    // Eight parts of nine W's and a digit, joined by blanks, make 87 characters. The 72 W's alone
    // need about 190 mm at 8 pt, far more than the column's 127.26 mm, and the digits show which
    // parts were printed.
    for (int i = 1; i <= 8; ++i)
        parts << QString(9, 'W') + QString::number(i);
    const QString description = parts.join(' ');
    // Both words begin with W, so the two records stay on one page. Thirty W's take about 80 mm
    // and overrun the word column as well.
    auto source = WordSource({{"WIDE", description}, {QString(30, 'W'), "short"}});
    const auto pages = Render(source);
    ASSERT_EQ(pages.size(), 1u);
    const WordListPage page = Parse(pages[0]);
    // The cut word comes so close to its description that the two read as one line of text.
    ASSERT_EQ(page.words, QStringList({"WIDE"})) << pages[0].lines.join('|').toStdString();
    ASSERT_EQ(page.other.size(), 1) << page.other.join('|').toStdString(); // and nothing wrapped
    // The gap may be missing altogether, hence \s*. The captured W's tell how many letters of the
    // word were left.
    const auto cutWord = QRegularExpression("^(W+)\\s*short$").match(page.other[0]);
    ASSERT_TRUE(cutWord.hasMatch()) << page.other[0].toStdString();
    const QString shown = page.descriptions[0];
    // A text cut at the right edge is a true beginning of the whole. The two sizes rule out a
    // description that vanished or came through uncut.
    EXPECT_TRUE(description.startsWith(shown)) << shown.toStdString();
    EXPECT_GT(shown.size(), 20);
    EXPECT_LT(shown.size(), description.size());
    EXPECT_FALSE(pages[0].contains(parts.last()));

    // A "W" at 8 pt is about 2.66 mm wide: 23 of them reach across the word column's 59.53 mm.
    EXPECT_GE(cutWord.capturedLength(1), 22);
    // 22 letters take about 58.5 mm, so the 23rd still begins inside the 59.53 mm column and may
    // be read back although it is cut.
    EXPECT_LE(cutWord.capturedLength(1), 23);
    const double descriptionLeft = 10 + 61.38, descriptionEdge = descriptionLeft + 127.26;
    // Words starting left of the description column belong to the other column and are passed
    // over. The 3 mm allowance lets one W of about 2.66 mm straddle the edge, since its box may be
    // reported at full width.
    for (const PdfWord &word : pages[0].words)
        if (word.box.left() > descriptionLeft - 0.5) {
            EXPECT_LT(word.box.right(), descriptionEdge + 3) << word.text.toStdString();
        }
}

// The same report read from a real table object, as the grid shows it.
class WordListFromTable : public WordListReport {
protected:
    // As a member of the derived class the table is destroyed before the base class's folder, so
    // its file is let go before the folder is removed.
    TTableDBF table;

    void SetUp() override
    {
        table.setTableName(dir.filePath(QStringLiteral("kwirdel.db")));
        table.fieldDefs() = WordTable::Fields();
        table.indexDefs() = {{QString(), QStringLiteral("Counter"), ixPrimary}};
        table.createTable();
        table.addIndex(QStringLiteral("byWord"), QStringLiteral("Word"), ixCaseInsensitive);
        table.addIndex(QStringLiteral("byDescription"), QStringLiteral("Description"), ixCaseInsensitive);
        table.open();
        // The records go in an order that is neither that of the words nor that of the
        // descriptions, so each index gives a different list. The empty QVariant leaves the
        // Counter field to the table.
        for (const auto &[word, description] : std::vector<std::pair<QString, QString>>{
                 {"BEE", "insect that hums"}, {"ANT", "small insect"}, {"CAT", "pet"}, {"AXE", "tool"}})
            table.appendRecord({QVariant(), word, description});
    }

    std::vector<WordListPage> RenderTable()
    {
        form.RenderPdf(&table, pdf());
        std::vector<WordListPage> pages;
        for (const PdfPage &page : ReadPdf(pdf()))
            pages.push_back(Parse(page));
        return pages;
    }
};

TEST_F(WordListFromTable, PrintsInTheTablesOrderAndLeavesItOnTheLastRecord)
{
    struct Case {
        QString index;
        std::vector<QStringList> pages;
    };
    // Without an index name the records come as they were appended, and no two neighbours share a
    // letter, hence four pages. By description, "small insect" and "tool" are neighbours, so ANT
    // and AXE share the last page.
    for (const Case &c :
         {Case{"", {{"BEE"}, {"ANT"}, {"CAT"}, {"AXE"}}}, Case{"byWord", {{"ANT", "AXE"}, {"BEE"}, {"CAT"}}},
          Case{"byDescription", {{"BEE"}, {"CAT"}, {"ANT", "AXE"}}}}) {
        table.setIndexName(c.index);
        const auto pages = RenderTable();
        ASSERT_EQ(pages.size(), c.pages.size()) << c.index.toStdString();
        ExpectFrames(pages);
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i].words, c.pages[i]) << c.index.toStdString();
        // Record numbers start at 0, so the last of the four is 3. Printing moves the table's own
        // cursor and leaves it there.
        EXPECT_EQ(table.recNo(), table.recordCount() - 1);
        EXPECT_EQ(table.fieldAsString("Word"), c.pages.back().last());
    }
}

TEST_F(WordListFromTable, PrintsOnlyWhatTheFiltersLetThrough)
{
    table.setIndexName("byWord");
    // Filter callback and filter text must both accept a record: the callback drops AXE, the text
    // drops CAT, and ANT and BEE remain.
    table.setOnFilterRecord([](TTableDBF &t, bool &accept) { accept = t.fieldAsString("Word") != "AXE"; });
    table.setFilter("Description <> 'pet'");
    table.setFiltered(true);
    const auto pages = RenderTable();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].words, QStringList({"ANT"}));
    EXPECT_EQ(pages[1].words, QStringList({"BEE"}));
    EXPECT_EQ(table.fieldAsString("Word"), "BEE");

    table.setOnFilterRecord([](TTableDBF &, bool &accept) { accept = false; });
    // The table is read again after the callback is replaced, so the report finds no record and
    // prints the bare frame.
    table.refresh();
    const auto none = RenderTable();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].title && none[0].headings && none[0].footer && none[0].words.isEmpty());
}

TEST_F(WordListFromTable, ReadsTheRowsItBeganWithWhileTheTableFiltersAgain)
{
    table.setIndexName("byWord");
    TTableDataSource source(&table);
    QStringList words;
    bool filtered = false;
    for (source.first(); !source.eof(); source.next()) {
        words << source.fieldText("Word");
        // The filter is set once, after the first record has been read. The table then shows CAT
        // alone, yet the loop must still deliver the four rows that first() began with.
        if (!filtered) {
            table.setFilter("Word = 'C*'");
            table.setFiltered(true);
            filtered = true;
        }
    }
    EXPECT_EQ(words, QStringList({"ANT", "AXE", "BEE", "CAT"}));
    // The next report begins with the rows the table shows now.
    source.first();
    ASSERT_FALSE(source.eof());
    EXPECT_EQ(source.fieldText("Description"), "pet");
    source.next();
    EXPECT_TRUE(source.eof());
    EXPECT_THROW(source.fieldText("Nothing"), EDatabaseError);
}

TEST_F(WordListFromTable, PrintsAResultAfterItsTableIsClosed)
{
    table.setIndexName("byWord");
    // The shared result keeps its rows after the table is closed, so a source built on it is
    // active without an open table.
    const std::shared_ptr<const QueryResult> taken = table.result();
    table.close();
    TTableDataSource source(taken);
    EXPECT_TRUE(source.active());
    form.RenderPdf(source, pdf());
    std::vector<WordListPage> pages;
    for (const PdfPage &page : ReadPdf(pdf()))
        pages.push_back(Parse(page));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].words, QStringList({"ANT", "AXE"}));
    EXPECT_EQ(pages[0].descriptions, QStringList({"small insect", "tool"}));
    EXPECT_EQ(pages[2].words, QStringList({"CAT"}));

    // A source on a null result counts as inactive and prints the frame page. The same file is
    // written again, which is fine because its earlier pages were parsed above.
    TTableDataSource none(std::shared_ptr<const QueryResult>{});
    EXPECT_FALSE(none.active());
    form.RenderPdf(none, pdf());
    const auto frame = ReadPdf(pdf());
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_TRUE(Parse(frame[0]).words.isEmpty());
}

TEST_F(WordListFromTable, ClosedTableGivesTheFramePage)
{
    table.close();
    const auto pages = RenderTable();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].title && pages[0].headings && pages[0].footer && pages[0].words.isEmpty());
    // Printing must not open the table behind the caller's back.
    EXPECT_FALSE(table.active());
}
