#include "store/NarrowText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using NarrowText::Page;

char16_t DecodeOn(Page page, char byte)
{
    return page == Page::Central ? NarrowText::DecodeCentral(static_cast<unsigned char>(byte))
                                 : NarrowText::Decode(byte);
}

bool AnyRemapped(const char *bytes, qsizetype n)
{
    return std::any_of(bytes, bytes + n, NarrowText::Remapped);
}

} // namespace

// Every UTF-16 code unit either has a byte that reads back as itself, or has none; no two share one
// on a page, and the second page holds only what the usual page lacks.
TEST(NarrowText, EveryCharacterWithAByteReadsBackAsItself)
{
    std::array<std::array<int, 256>, 3> owner{};
    for (auto &page : owner)
        page.fill(-1);
    int usual = 0;
    int second = 0;
    for (int c = 0; c < 0x10000; ++c) {
        const char16_t ch = char16_t(c);
        char byte = 0;
        Page page = Page::Latin;
        if (!NarrowText::Encode(&ch, 1, &byte, page))
            continue;
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(int(DecodeOn(page, byte)), c);
        const size_t on = page == Page::Central ? 1 : 0;
        EXPECT_EQ(owner[on][b], -1) << "byte " << int(b) << " taken by " << owner[on][b] << " and " << c;
        owner[on][b] = c;
        if (page == Page::Central) {
            ++second;
            for (int other = 0; other < 256; ++other)
                EXPECT_NE(int(NarrowText::Decode(char(other))), c) << "the usual page has " << c;
        } else {
            ++usual;
            EXPECT_EQ(NarrowText::Remapped(byte), b != c) << c;
            EXPECT_EQ(page == Page::Windows, b != c) << c;
        }
    }
    EXPECT_EQ(usual, 256) << "every byte of the usual page stands for one character";
    // ISO 8859-2's letters and signs that neither Latin-1 nor the punctuation of 0x80-0x9F has,
    // and the control characters whose bytes the usual page gives to that punctuation.
    EXPECT_EQ(second, 80);
}

TEST(NarrowText, TextsEncodeWholeOnOnePageOrNotAtAll)
{
    struct Case {
        QString text;
        bool narrow;
        Page page;
    } const cases[] = {
        {QStringLiteral("plain ascii"), true, Page::Latin},
        {QStringLiteral("caf\u00e9 \u00ff"), true, Page::Latin},
        {QStringLiteral("cut short\u2026"), true, Page::Windows},
        {QStringLiteral("it\u2019s \u20ac5 \u2014 \u0153uvre"), true, Page::Windows},
        {QStringLiteral("\u0141\u00f3d\u017a"), true, Page::Central},
        // The first character fits the usual page; the text goes whole to the second.
        {QStringLiteral("\u00f3 then \u0142"), true, Page::Central},
        {QStringLiteral("control \u0080"), true, Page::Central},
        {QStringLiteral("Sm\u00f8rrebr\u00f8d i \u0141\u00f3d\u017a"), false, Page::Latin},
        {QStringLiteral("\u2014 \u0142"), false, Page::Latin},
        {QStringLiteral("face \U0001F600"), false, Page::Latin},
    };
    for (const Case &c : cases) {
        std::vector<char> bytes(size_t(c.text.size()));
        Page page = Page::Latin;
        const bool narrow = NarrowText::Encode(reinterpret_cast<const char16_t *>(c.text.utf16()),
                                               c.text.size(), bytes.data(), page);
        EXPECT_EQ(narrow, c.narrow) << c.text.toStdString();
        if (!narrow)
            continue;
        EXPECT_EQ(page, c.page) << c.text.toStdString();
        if (page != Page::Central) {
            EXPECT_EQ(page == Page::Windows, AnyRemapped(bytes.data(), qsizetype(bytes.size())));
        }
        QString back = QStringLiteral("room kept from an earlier, longer text");
        NarrowText::DecodeInto(bytes.data(), qsizetype(bytes.size()), page, back);
        EXPECT_EQ(back, c.text);
    }
}

// What the table file holds is UTF-8: read straight into bytes when every character has one on a
// page, and refused (so the caller keeps it in UTF-16) otherwise, or when it is not well formed.
TEST(NarrowText, Utf8IsReadStraightIntoBytesOrRefused)
{
    struct Case {
        QByteArray utf8;
        bool narrow;
        Page page;
    } const cases[] = {
        {"plain", true, Page::Latin},
        {"caf\xc3\xa9 \xc3\xbf", true, Page::Latin},
        {"cut short\xe2\x80\xa6", true, Page::Windows},
        {"\xe2\x82\xac"
         "5 \xe2\x80\x94 \xc5\x93uvre",
         true, Page::Windows},
        {"\xc2\x80", true, Page::Central}, // a control character the usual page has no byte for
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         true, Page::Central},
        {"\xe2\x80\x94 \xc5\x82", false, Page::Latin}, // on neither page whole
        {"face \xf0\x9f\x98\x80", false, Page::Latin}, // beyond the first plane
        {"over\xc1\xa9long", false, Page::Latin},
        {"\xe0\x80\xa9", false, Page::Latin}, // overlong in three bytes
        {"\xed\xa0\x80", false, Page::Latin}, // a lone surrogate
        {"cut \xe2\x80", false, Page::Latin},
        {"stray \x80 byte", false, Page::Latin},
    };
    for (const Case &c : cases) {
        std::vector<char> bytes(size_t(c.utf8.size()));
        Page page = Page::Windows;
        const qsizetype n = NarrowText::FromUtf8(c.utf8.constData(), c.utf8.size(), bytes.data(), page);
        EXPECT_EQ(n >= 0, c.narrow) << c.utf8.toStdString();
        if (n < 0)
            continue;
        EXPECT_EQ(page, c.page) << c.utf8.toStdString();
        QString back;
        NarrowText::DecodeInto(bytes.data(), n, page, back);
        EXPECT_EQ(back, QString::fromUtf8(c.utf8)) << c.utf8.toStdString();
    }
}
