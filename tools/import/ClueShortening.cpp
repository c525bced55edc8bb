#include "tools/import/ClueShortening.h"

#include "common/TextUtils.h"
#include "tools/import/TextDecoding.h"

#include <QSet>

#include <algorithm>

namespace {

// Words that lead on to what follows: articles, prepositions, conjunctions, relative pronouns and
// a few more. A shortened clue never ends on one.
bool LeadsOn(QStringView word)
{
    static const QSet<QString> words{
        // articles and the like
        "a", "an", "the", "its", "their", "it", "is", "are", "be",
        // prepositions
        "about", "above", "across", "after", "against", "along", "alongside", "amid", "amidst", "among",
        "amongst", "around", "as", "at", "before", "behind", "below", "beneath", "beside", "besides",
        "between", "beyond", "by", "concerning", "despite", "down", "during", "except", "for", "from", "in",
        "inside", "into", "like", "near", "of", "off", "on", "onto", "out", "outside", "over", "past", "per",
        "regarding", "round", "since", "through", "throughout", "till", "to", "toward", "towards", "under",
        "underneath", "unlike", "until", "unto", "up", "upon", "versus", "via", "with", "within", "without",
        // conjunctions
        "and", "but", "or", "nor", "so", "yet", "although", "though", "because", "if", "unless", "whereas",
        "while", "whilst", "whether", "once", "lest", "both", "either", "neither", "than", "when", "whenever",
        "where", "wherever", "whereby", "wherein",
        // relative pronouns
        "that", "who", "whom", "whose", "which", "what", "whatever", "whoever", "whomever", "whichever"};
    return words.contains(word.toString().toLower());
}

// Text without trailing blanks and punctuation that would lead on.
void ChopLoose(QString &text)
{
    while (!text.isEmpty() && (text.back().unicode() <= 0x20 || QStringView(u",;:-(").contains(text.back())))
        text.chop(1);
}

// The kept start of a clue with the ellipsis, dropping the words at its end that lead on; empty
// when nothing is left.
QString EndShortened(QString kept)
{
    for (;;) {
        ChopLoose(kept);
        const qsizetype blank = kept.lastIndexOf(u' ');
        QStringView last = QStringView(kept).sliced(blank + 1);
        while (!last.isEmpty() && !last.front().isLetter())
            last = last.sliced(1);
        while (!last.isEmpty() && !last.back().isLetter())
            last.chop(1);
        if (last.isEmpty() || !LeadsOn(last))
            break;
        kept.truncate(blank < 0 ? 0 : blank);
    }
    return TrimText(kept).isEmpty() ? QString() : kept + QStringLiteral("\u2026");
}

} // namespace

QString ShortenClue(const QString &clue, int max)
{
    if (clue.size() <= max)
        return clue;
    // Parenthetical asides go first, the last one first.
    QString text = clue;
    for (;;) {
        const qsizetype close = text.lastIndexOf(u')');
        const qsizetype open = close < 0 ? -1 : text.lastIndexOf(u'(', close);
        if (open < 0)
            break;
        qsizetype from = open;
        while (from > 0 && text[from - 1] == u' ')
            --from;
        text.remove(from, close + 1 - from);
        text = text.simplified();
        if (text.size() + 1 <= max) {
            const QString kept = EndShortened(text);
            if (!kept.isEmpty())
                return kept;
        }
    }
    const qsizetype room = max - 1; // for the ellipsis
    // Then trailing clauses, as long as a fair part of the clue is kept.
    for (qsizetype i = std::min(room, text.size() - 1); i >= max / 3; --i) {
        if (QStringView(u",;:").contains(text[i]) || (text[i] == u'-' && i > 0 && text[i - 1] == u' ')) {
            const QString kept = EndShortened(text.left(i));
            if (!kept.isEmpty() && kept.size() <= max)
                return kept;
        }
    }
    // Then words from the end.
    for (qsizetype i = std::min(room, text.size() - 1); i > 0; --i) {
        if (text[i] == u' ') {
            const QString kept = EndShortened(text.left(i));
            if (!kept.isEmpty())
                return kept;
        }
    }
    QString cut = text;
    CutText(cut, int(room));
    return cut + QStringLiteral("\u2026");
}
