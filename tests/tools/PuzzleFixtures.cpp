/*
 * Turns one puzzle held in memory into the bytes of several crossword formats (puz, xd, ipuz and
 * jpz), so that tests can feed the same content to different readers. The builders share
 * FixtureEntries for the numbering and ClueOf for the clues, which keeps the formats in agreement.
 * All but the xd builder take the width from the first row, so the grid must not be empty and its
 * rows should be equally long. WriteZip packs finished bytes into an archive.
 */
#include "PuzzleFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// Cells beyond the edge count as closed, so callers can look at x - 1 or y + 1 without a bounds
// test of their own.
bool Open(const FixturePuzzle &p, int x, int y)
{
    return y >= 0 && y < p.rows.size() && x >= 0 && x < p.rows[y].size() && p.rows[y][x] != u'#';
}

QString CellText(const FixturePuzzle &p, int x, int y)
{
    const auto rebus = p.rebus.find({x, y});
    return rebus != p.rebus.end() ? rebus->second : QString(p.rows[y][x]);
}

const FixtureClue &ClueOf(const FixturePuzzle &p, const FixtureEntry &e)
{
    for (const FixtureClue &c : p.clues) {
        if (c.number == e.number && c.across == e.across)
            return c;
    }
    // The test fails, but the caller gets an empty clue and goes on building. The static object
    // keeps the returned reference valid.
    ADD_FAILURE() << "no clue for " << e.number << (e.across ? " across" : " down");
    static const FixtureClue none;
    return none;
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString Markup(const FixtureClue &c)
{
    // Markup is passed on as given, so it must already be escaped.
    return c.markup.isEmpty() ? Escaped(c.text) : c.markup;
}

// Windows-1252 of the characters the tests use; anything else is a fault of the test.
QByteArray Windows1252(const QString &text)
{
    static const std::map<char16_t, char> high = {
        {u'€', '\x80'}, {u'‚', '\x82'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'‘', '\x91'}, {u'’', '\x92'},
        {u'“', '\x93'}, {u'”', '\x94'}, {u'–', '\x96'}, {u'—', '\x97'}, {u'™', '\x99'}};
    QByteArray out;
    for (const QChar c : text) {
        const auto found = high.find(c.unicode());
        // Characters outside the table go through when their code equals their byte: é is U+00E9
        // and becomes E9, while € is U+20AC and becomes 80 by the table. A character that fits
        // neither adds no byte.
        if (found != high.end())
            out += found->second;
        else if (c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF))
            out += char(c.unicode());
        else
            ADD_FAILURE() << "no Windows-1252 byte for U+" << std::hex << int(c.unicode());
    }
    return out;
}

void Put16(QByteArray &bytes, int at, int value)
{
    // Low byte first: 300 is 0x012C and is stored as 2C 01. Both bytes must already exist in the
    // array.
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

QByteArray Section(const char *name, const QByteArray &data)
{
    QByteArray s(name, 4);
    // The length counts the data without the closing zero and has 16 bits, so data must stay below
    // 65536 bytes. A 5 by 5 grid has 25 bytes, stored as 19 00.
    s += char(data.size() & 0xFF);
    s += char((data.size() >> 8) & 0xFF);
    s += QByteArray(2, '\0'); // checksum, which the reader does not need
    s += data;
    s += '\0';
    return s;
}

// Frees the archive without writing it when a failed assertion leaves WriteZip early.
struct ZipDiscard {
    void operator()(zip_t *archive) const noexcept { zip_discard(archive); }
};

} // namespace

std::vector<FixtureEntry> FixtureEntries(const FixturePuzzle &p)
{
    std::vector<FixtureEntry> out;
    int number = 0;
    for (int y = 0; y < p.rows.size(); ++y) {
        for (int x = 0; x < p.rows[y].size(); ++x) {
            if (!Open(p, x, y))
                continue;
            // A start needs a closed cell before it and an open one after it, so a run of one cell
            // is no entry. With the rows CAB and A#E, C starts 1 across CAB and 1 down CA, neither
            // A starts anything, and B starts 2 down BE.
            const bool across = !Open(p, x - 1, y) && Open(p, x + 1, y);
            const bool down = !Open(p, x, y - 1) && Open(p, x, y + 1);
            if (!across && !down)
                continue;
            // One number serves both directions of a cell, and across is added before down;
            // PuzFile depends on this order.
            ++number;
            if (across) {
                QString answer;
                for (int k = x; Open(p, k, y); ++k)
                    answer += CellText(p, k, y);
                out.push_back({number, true, x, y, answer});
            }
            if (down) {
                QString answer;
                for (int k = y; Open(p, x, k); ++k)
                    answer += CellText(p, x, k);
                out.push_back({number, false, x, y, answer});
            }
        }
    }
    return out;
}

QByteArray PuzFile(const FixturePuzzle &p, const PuzLayout &layout)
{
    const int width = int(p.rows.front().size());
    const int height = int(p.rows.size());
    const std::vector<FixtureEntry> entries = FixtureEntries(p);
    // Header bytes not set below stay zero. The replacements put in as many bytes as they take
    // out, so the later offsets hold.
    QByteArray bytes(0x34, '\0');
    bytes.replace(0x02, 12, QByteArray("ACROSS&DOWN\0", 12));
    bytes.replace(0x18, 4, QByteArray(layout.utf8 ? "2.0\0" : "1.3\0", 4));
    bytes[0x2C] = char(width);
    bytes[0x2D] = char(height);
    Put16(bytes, 0x2E, int(entries.size()));
    Put16(bytes, 0x30, 1);
    Put16(bytes, 0x32, layout.locked ? 4 : 0);
    QByteArray solution, fill;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool open = Open(p, x, y);
            // A rebus cell's board letter is its text's first.
            solution += open ? CellText(p, x, y).front().toLatin1() : '.';
            fill += open ? '-' : '.';
        }
    }
    // The rows CAB and A#E give CABA.E, reversed to E.ABAC. The fill is left alone and still shows
    // the true places of the blocks.
    if (layout.locked) // letters scrambled past reading
        std::reverse(solution.begin(), solution.end());
    bytes += solution + fill;
    auto text = [&](const QString &t) { return (layout.utf8 ? t.toUtf8() : Windows1252(t)) + '\0'; };
    // The strings carry no labels: a zero byte ends each, and their order alone tells them apart.
    // Clues have no numbers either, so they must follow the order of the entries.
    bytes += text(QStringLiteral("Fixture")) + text(QStringLiteral("The tests")) + text(QString());
    for (const FixtureEntry &e : entries)
        bytes += text(ClueOf(p, e).text);
    bytes += text(QStringLiteral("Made for the import's tests"));
    if (!p.rebus.empty()) {
        QByteArray cells(width * height, '\0');
        QByteArray table;
        // A cell byte is the key plus one, since 0 means no rebus: the first rebus cell, with the
        // text ONE, holds 1 and its table item is " 0:ONE;". Equal texts in different cells still
        // get separate keys.
        int key = 0;
        for (const auto &[at, whole] : p.rebus) {
            cells[at.second * width + at.first] = char(key + 1);
            table += QByteArray::number(key).rightJustified(2, ' ') + ':' + whole.toLatin1() + ';';
            ++key;
        }
        bytes += Section("GRBS", cells) + Section("RTBL", table);
    }
    return bytes;
}

QByteArray XdFile(const FixturePuzzle &p)
{
    QString xd = QStringLiteral("Title: Fixture\nAuthor: The tests\n");
    std::map<QString, QChar> keys;
    // emplace leaves a text already present alone, so equal texts share a key: HEART, HEART and
    // ONE, met in that order, give HEART 1 and ONE 2. Keys are digits for up to nine texts.
    for (const auto &[at, whole] : p.rebus)
        keys.emplace(whole, QChar(u'1' + int(keys.size())));
    if (!keys.empty()) {
        xd += QStringLiteral("Rebus:");
        for (const auto &[whole, key] : keys)
            xd += QStringLiteral(" %1=%2").arg(key).arg(whole);
        xd += u'\n';
    }
    xd += u'\n';
    for (int y = 0; y < p.rows.size(); ++y) {
        for (int x = 0; x < p.rows[y].size(); ++x) {
            const auto rebus = p.rebus.find({x, y});
            // The key stands in the grid for the whole text, so plain cells must not hold a
            // character used as a key.
            xd += rebus != p.rebus.end() ? keys.at(rebus->second) : p.rows[y][x];
        }
        xd += u'\n';
    }
    for (const bool across : {true, false}) {
        xd += u'\n';
        for (const FixtureEntry &e : FixtureEntries(p)) {
            // Clue and answer go into one arg call, which fills both places in a single pass, so a
            // %4 within a clue is not taken for a placeholder.
            if (e.across == across)
                xd += QStringLiteral("%1%2. %3 ~ %4\n")
                          .arg(QChar(across ? u'A' : u'D'))
                          .arg(e.number)
                          .arg(ClueOf(p, e).text, e.answer);
        }
    }
    return xd.toUtf8();
}

QByteArray IpuzFile(const FixturePuzzle &p, bool withAnswers)
{
    const std::vector<FixtureEntry> entries = FixtureEntries(p);
    QJsonArray puzzle, solution;
    for (int y = 0; y < p.rows.size(); ++y) {
        QJsonArray shown, solved;
        for (int x = 0; x < p.rows[y].size(); ++x) {
            // Stays 0 for an open cell where no entry starts. Entries that share a cell share its
            // number, so it does not matter which match comes last.
            int number = 0;
            for (const FixtureEntry &e : entries) {
                if (e.x == x && e.y == y)
                    number = e.number;
            }
            if (!Open(p, x, y)) {
                shown.append(QStringLiteral("#"));
                solved.append(QStringLiteral("#"));
            } else if (withAnswers) {
                shown.append(number);
                solved.append(CellText(p, x, y));
            } else {
                // The same content in the object notation: 5 becomes {"cell": 5}. The solution
                // grid is written either way; withAnswers decides the notation and whether clues
                // carry their answers.
                shown.append(QJsonObject{{QStringLiteral("cell"), number}});
                solved.append(QJsonObject{{QStringLiteral("value"), CellText(p, x, y)}});
            }
        }
        puzzle.append(shown);
        solution.append(solved);
    }
    QJsonObject clues;
    for (const bool across : {true, false}) {
        QJsonArray list;
        for (const FixtureEntry &e : entries) {
            if (e.across != across)
                continue;
            const QString markup = Markup(ClueOf(p, e));
            if (withAnswers)
                list.append(QJsonObject{{QStringLiteral("number"), e.number},
                                        {QStringLiteral("clue"), markup},
                                        {QStringLiteral("answer"), e.answer}});
            else
                list.append(QJsonArray{e.number, markup});
        }
        clues.insert(across ? QStringLiteral("Across") : QStringLiteral("Down"), list);
    }
    const QJsonObject root{
        {QStringLiteral("version"), QStringLiteral("http://ipuz.org/v2")},
        {QStringLiteral("kind"), QJsonArray{QStringLiteral("http://ipuz.org/crossword#1")}},
        {QStringLiteral("title"), QStringLiteral("Fixture")},
        {QStringLiteral("dimensions"), QJsonObject{{QStringLiteral("width"), int(p.rows.front().size())},
                                                   {QStringLiteral("height"), int(p.rows.size())}}},
        {QStringLiteral("puzzle"), puzzle},
        {QStringLiteral("solution"), solution},
        {QStringLiteral("clues"), clues},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray JpzFile(const FixturePuzzle &p, bool withWords)
{
    const std::vector<FixtureEntry> entries = FixtureEntries(p);
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<rectangular-puzzle xmlns=\"http://crossword.info/xml/rectangular-puzzle\">\n"
                       "<metadata><title>Fixture</title><creator>The tests</creator></metadata>\n"
                       "<crossword>\n");
    xml += QStringLiteral("<grid width=\"%1\" height=\"%2\">\n<grid-look numbering-scheme=\"normal\"/>\n")
               .arg(p.rows.front().size())
               .arg(p.rows.size());
    for (int y = 0; y < p.rows.size(); ++y) {
        for (int x = 0; x < p.rows[y].size(); ++x) {
            QString number;
            for (const FixtureEntry &e : entries) {
                if (e.x == x && e.y == y)
                    number = QStringLiteral(" number=\"%1\"").arg(e.number);
            }
            // Cell coordinates are written from 1, while the fixture counts from 0.
            xml += Open(p, x, y)
                       ? QStringLiteral("<cell x=\"%1\" y=\"%2\" solution=\"%3\"%4/>\n")
                             .arg(x + 1)
                             .arg(y + 1)
                             .arg(Escaped(CellText(p, x, y)), number)
                       : QStringLiteral("<cell x=\"%1\" y=\"%2\" type=\"block\"/>\n").arg(x + 1).arg(y + 1);
        }
    }
    xml += QStringLiteral("</grid>\n");
    if (withWords) {
        for (size_t k = 0; k < entries.size(); ++k) {
            const FixtureEntry &e = entries[k];
            // Counted in the grid, because a rebus makes the answer longer than its cells: cells
            // holding ONE, A and B are three, but the answer ONEAB has five letters.
            int cells = 0;
            while (e.across ? Open(p, e.x + cells, e.y) : Open(p, e.x, e.y + cells))
                ++cells;
            // Across words are written as a range, such as x="1-3", and down words cell by cell,
            // so both notations occur in one file.
            if (e.across) {
                xml += QStringLiteral("<word id=\"%1\" x=\"%2-%3\" y=\"%4\"/>\n")
                           .arg(k + 1)
                           .arg(e.x + 1)
                           .arg(e.x + cells)
                           .arg(e.y + 1);
            } else {
                xml += QStringLiteral("<word id=\"%1\">").arg(k + 1);
                for (int c = 0; c < cells; ++c)
                    xml += QStringLiteral("<cells x=\"%1\" y=\"%2\"/>").arg(e.x + 1).arg(e.y + 1 + c);
                xml += QStringLiteral("</word>\n");
            }
        }
    }
    for (const bool across : {true, false}) {
        xml += QStringLiteral("<clues ordering=\"normal\"><title><b>%1</b></title>\n")
                   .arg(across ? QStringLiteral("Across") : QStringLiteral("Down"));
        for (size_t k = 0; k < entries.size(); ++k) {
            const FixtureEntry &e = entries[k];
            if (e.across != across)
                continue;
            // The id is the position in entries plus one, as in the word elements above, and not
            // the clue number: with CAB and A#E, 2 down has the id 3.
            const QString word = withWords ? QStringLiteral(" word=\"%1\"").arg(k + 1) : QString();
            xml += QStringLiteral("<clue%1 number=\"%2\">%3</clue>\n")
                       .arg(word)
                       .arg(e.number)
                       .arg(Markup(ClueOf(p, e)));
        }
        xml += QStringLiteral("</clues>\n");
    }
    xml += QStringLiteral("</crossword>\n</rectangular-puzzle>\n");
    return xml.toUtf8();
}

void WriteZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &members)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    // A failed assertion returns from this function alone; the caller goes on unless it checks for
    // the failure.
    ASSERT_TRUE(archive) << "zip error " << error;
    for (const auto &[name, bytes] : members) {
        // The last argument, 0, leaves the buffer in the caller's ownership. libzip reads it when
        // the archive is closed, so members must live until then.
        zip_source_t *source =
            zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_NE(source, nullptr) << zip_strerror(archive.get());
        if (zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source); // not taken by the archive
            FAIL() << zip_strerror(archive.get());
        }
    }
    // Written by closing; a failed close leaves the archive to be discarded.
    ASSERT_EQ(zip_close(archive.get()), 0) << zip_strerror(archive.get());
    // The successful close has already freed the archive; without the release, the deleter would
    // free it a second time.
    static_cast<void>(archive.release());
}
