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
        if (!NarrowText::Encode(&ch, 1, &byte))
            continue;
        ++encoded;
        EXPECT_EQ(int(NarrowText::Decode(byte)), c);
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(owner[b], -1) << "byte " << int(b) << " taken by " << owner[b] << " and " << c;
        owner[b] = c;
        EXPECT_EQ(NarrowText::Remapped(byte), b != c) << c;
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
        const bool narrow = NarrowText::Encode(reinterpret_cast<const char16_t *>(c.text.utf16()),
                                               c.text.size(), bytes.data());
        EXPECT_EQ(narrow, c.narrow) << c.text.toStdString();
        if (!narrow)
            continue;
        const bool remapped = std::any_of(bytes.begin(), bytes.end(), NarrowText::Remapped);
        QString back = QStringLiteral("room kept from an earlier, longer text");
        NarrowText::DecodeInto(bytes.data(), qsizetype(bytes.size()), remapped, back);
        EXPECT_EQ(back, c.text);
    }
}
