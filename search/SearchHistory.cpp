#include "search/SearchHistory.h"

#include "common/FileReplacement.h"
#include "common/TextUtils.h"
#include "common/WordFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Length of the valid UTF-8 sequence at bytes[i], decoded into code; 0 when it is not valid
// (overlong forms, surrogates and values beyond U+10FFFF included).
int Utf8Sequence(const QByteArray &bytes, qsizetype i, char32_t &code)
{
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    int length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

QString DecodeLine(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = Utf8Sequence(bytes, i, code);
        if (length == 0) {
            text.append(QChar(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            const char32_t one[1] = {code};
            text.append(QString::fromUcs4(one, 1));
            i += length;
        }
    }
    return text;
}

} // namespace

QStringList DecodeHistory(const QByteArray &raw)
{
    const qsizetype zero = raw.indexOf('\0');
    const QByteArray bytes = zero >= 0 ? raw.left(zero) : raw;
    QStringList items;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            items.append(DecodeLine(bytes.mid(start, i - start)));
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size())
        items.append(DecodeLine(bytes.mid(start)));
    return items;
}

QByteArray EncodeHistory(const QStringList &items)
{
    QByteArray bytes;
    for (QString item : items) {
        // A line break or zero inside an item would split or cut the file on reading.
        for (QChar &c : item) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
                c = QLatin1Char(' ');
        }
        bytes += item.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool ReadHistoryFile(const QString &path, QStringList &items)
{
    items.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    items = DecodeHistory(bytes);
    return true;
}

bool WriteHistoryFile(const QString &path, const QStringList &items)
{
    const QByteArray bytes = EncodeHistory(items);
    // Every search saves both histories, mostly unchanged: a read is far cheaper than a synced
    // rewrite.
    QFile old(path);
    if (QFileInfo(old).isFile() && old.open(QIODevice::ReadOnly) && old.size() == bytes.size() &&
        old.readAll() == bytes && old.error() == QFileDevice::NoError)
        return true;
    old.close();
    // The history shows what was searched for: it takes the permission bits of the word table
    // beside it. A link in its place is replaced, never written through.
    FileReplacement file(path, QFileInfo(path).absoluteDir().filePath(WordFiles::Table));
    return file.open() && file.write(bytes.constData(), bytes.size()) && file.commit();
}

bool HistoryNeedsQuery(const QStringList &items, const QString &query)
{
    const QString key = TrimText(UpperText(query)).toString();
    if (key.isEmpty())
        return false;
    for (const QString &item : items) {
        if (TrimText(UpperText(item)) == key)
            return false;
    }
    return true;
}

bool THistoryFile::load(QStringList &items)
{
    const bool read = ReadHistoryFile(path_, items);
    // A missing file holds nothing that a save could lose.
    known_ = read || !QFileInfo::exists(path_);
    kept_.clear();
    return read;
}

bool THistoryFile::save(const QStringList &items)
{
    if (!known_) {
        QStringList held;
        if (!ReadHistoryFile(path_, held) && QFileInfo::exists(path_))
            return false;
        kept_ = held;
        known_ = true;
    }
    if (kept_.isEmpty())
        return WriteHistoryFile(path_, items);
    QStringList merged = kept_;
    for (const QString &item : items) {
        if (HistoryNeedsQuery(merged, item))
            merged.append(item);
    }
    return WriteHistoryFile(path_, merged);
}

QStringList RememberInput(QComboBox &box)
{
    QStringList items;
    items.reserve(box.count());
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    const QString text = box.currentText();
    if (HistoryNeedsQuery(items, text)) {
        // Adding the first item would make it current; the input keeps its own text.
        const int current = box.currentIndex();
        box.addItem(text);
        items.append(text);
        if (box.currentIndex() != current || box.currentText() != text) {
            box.setCurrentIndex(current);
            box.setEditText(text);
        }
    }
    return items;
}
