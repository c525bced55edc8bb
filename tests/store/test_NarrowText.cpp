#include "store/NarrowText.h"

#include <gtest/gtest.h>

#include <algorithm>

// Every UTF-16 code unit either has a byte that reads back as itself, or has none; no two share one.
TEST(NarrowText, EveryCharacterWithAByteReadsBackAsItself)
{
    std::array<int, 256> owner{};
    owner.fill(-1);
    int encoded = 0;
    for (int c = 0; c < 0x10000; ++c) {
        const char16_t ch = char16_t(c);
        char byte = 0;
        bool remapped = false;
        if (!NarrowText::Encode(&ch, 1, &byte, remapped))
            continue;
        ++encoded;
        EXPECT_EQ(int(NarrowText::Decode(byte)), c);
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(owner[b], -1) << "byte " << int(b) << " taken by " << owner[b] << " and " << c;
        owner[b] = c;
        EXPECT_EQ(NarrowText::Remapped(byte), b != c) << c;
        EXPECT_EQ(remapped, b != c) << c;
    }
    EXPECT_EQ(encoded, 256) << "every byte stands for one character";
}

TEST(NarrowText, TextsEncodeWholeOrNotAtAll)
{
    struct Case {
        QString text;
        bool narrow;
    } const cases[] = {
        {QStringLiteral("plain ascii"), true},
        {QStringLiteral("caf\u00e9 \u00ff"), true},
        {QStringLiteral("cut short\u2026"), true},
        {QStringLiteral("it\u2019s \u20ac5 \u2014 \u0153uvre"), true},
        {QStringLiteral("control \u0080"), false},
        {QStringLiteral("\u0141\u00f3d\u017a"), false},
        {QStringLiteral("face \U0001F600"), false},
    };
    for (const Case &c : cases) {
        std::vector<char> bytes(size_t(c.text.size()));
        bool remapped = false;
        const bool narrow = NarrowText::Encode(reinterpret_cast<const char16_t *>(c.text.utf16()),
                                               c.text.size(), bytes.data(), remapped);
        EXPECT_EQ(narrow, c.narrow) << c.text.toStdString();
        if (!narrow)
            continue;
        EXPECT_EQ(remapped, std::any_of(bytes.begin(), bytes.end(), NarrowText::Remapped));
        QString back = QStringLiteral("room kept from an earlier, longer text");
        NarrowText::DecodeInto(bytes.data(), qsizetype(bytes.size()), remapped, back);
        EXPECT_EQ(back, c.text);
    }
}

// What the table file holds is UTF-8: read straight into bytes when every character has one, and
// refused (so the caller keeps it in UTF-16) otherwise, or when it is not well formed.
TEST(NarrowText, Utf8IsReadStraightIntoBytesOrRefused)
{
    struct Case {
        QByteArray utf8;
        bool narrow;
    } const cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xc3\xbf", true},
        {"cut short\xe2\x80\xa6", true},
        {"\xe2\x82\xac"
         "5 \xe2\x80\x94 \xc5\x93uvre",
         true},
        {"\xc2\x80", false}, // a control character: its byte means another
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         false},                          // beyond Latin-1 and not remapped
        {"face \xf0\x9f\x98\x80", false}, // beyond the first plane
        {"over\xc1\xa9long", false},
        {"\xe0\x80\xa9", false}, // overlong in three bytes
        {"\xed\xa0\x80", false}, // a lone surrogate
        {"cut \xe2\x80", false},
        {"stray \x80 byte", false},
    };
    for (const Case &c : cases) {
        std::vector<char> bytes(size_t(c.utf8.size()));
        bool remapped = true;
        const qsizetype n = NarrowText::FromUtf8(c.utf8.constData(), c.utf8.size(), bytes.data(), remapped);
        EXPECT_EQ(n >= 0, c.narrow) << c.utf8.toStdString();
        if (n < 0)
            continue;
        QString back;
        NarrowText::DecodeInto(bytes.data(), n, remapped, back);
        EXPECT_EQ(back, QString::fromUtf8(c.utf8)) << c.utf8.toStdString();
        EXPECT_EQ(remapped, std::any_of(bytes.begin(), bytes.begin() + n, NarrowText::Remapped));
    }
}
