#include "store/FilterHint.h"

#include "common/TextUtils.h"

#include <algorithm>

quint32 TextHead(QStringView text)
{
    quint32 head = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 4); ++i) {
        const char16_t c = TextChars::Upper(text[i].unicode());
        if (c < 0x100)
            head |= quint32(c) << (8 * i);
    }
    return head;
}
