/*
 * Turns a parsed Puzzle into word list records, whichever reader it came from. AddPuzzleRecords()
 * sorts a copy of the clues, finds each answer in the clue or else in the grid, and gathers
 * records and counts in locals. These reach the caller's vector and tally only after the last clue
 * has passed, since RefusePuzzle() may throw at any clue before that.
 */
#include "tools/import/Puzzle.h"

#include "common/Errors.h"
#include "common/TextUtils.h"
#include "tools/import/TextDecoding.h"

#include <algorithm>

void RefusePuzzle(const QString &shownName, const QString &reason)
{
    // Both texts go in by one arg() call, so a "%2" inside a file name is not replaced by the
    // reason.
    throw EKwirdelError(QStringLiteral("%1 is not a readable puzzle: %2.").arg(shownName, reason));
}

QString ClueName(int number, bool across)
{
    return QStringLiteral("%1 %2").arg(number).arg(across ? QStringLiteral("Across")
                                                          : QStringLiteral("Down"));
}

namespace {

// A clue spread over lines in its file (XML, JSON) reads as one line.
QString Blanked(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = u' ';
    }
    return CleanText(text);
}

} // namespace

void AddPuzzleRecords(const Puzzle &puzzle, const QString &shownName, const ReadOptions &options,
                      std::vector<WordEntry> &records, ImportTally &tally)
{
    std::vector<PuzzleClue> clues = puzzle.clues;
    // 1 Down, 3 Across, 1 Across become 1 Across, 3 Across, 1 Down. Being stable, the sort leaves
    // clues of the same number and direction in the file's order.
    std::stable_sort(clues.begin(), clues.end(), [](const PuzzleClue &a, const PuzzleClue &b) {
        return a.across != b.across ? a.across : a.number < b.number;
    });
    const std::vector<GridEntry> entries = puzzle.grid.entries();
    // Counted only once the whole puzzle reads.
    ImportTally fitted;
    std::vector<WordEntry> made;
    made.reserve(clues.size());
    for (const PuzzleClue &clue : clues) {
        QString answer = clue.answer;
        if (answer.isEmpty()) {
            const auto entry = std::find_if(entries.begin(), entries.end(), [&](const GridEntry &e) {
                return e.number == clue.number && e.across == clue.across;
            });
            if (entry == entries.end())
                RefusePuzzle(shownName, QStringLiteral("the grid has no %1 for its clue")
                                            .arg(ClueName(clue.number, clue.across)));
            // Entries have at least two cells, so an empty answer can only mean a cell without
            // text.
            answer = puzzle.grid.answer(*entry);
            if (answer.isEmpty())
                RefusePuzzle(shownName, QStringLiteral("the solution leaves a cell of %1 empty")
                                            .arg(ClueName(clue.number, clue.across)));
        }
        WordEntry record{UpperText(Blanked(answer)), Blanked(clue.text)};
        // Catches an answer of nothing but blanks, which passed the isEmpty() test above.
        if (record.word.isEmpty())
            RefusePuzzle(shownName,
                         QStringLiteral("the answer to %1 is blank").arg(ClueName(clue.number, clue.across)));
        FitEntry(record, fitted, false, options.clueFit == ClueFit::Shorten);
        made.push_back(std::move(record));
    }
    tally.wordsCut += fitted.wordsCut;
    tally.cluesCut += fitted.cluesCut;
    tally.cluesShortened += fitted.cluesShortened;
    records.insert(records.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}
