/*
 * Opens the word lists and puts the own table's current question to each, then hands all the rows
 * to a MergedResult. follow() walks the lists in priority: a list is asked again only if something
 * changed, its filter drops poor or already held rows, and its scored rows then join earlier_ for
 * the lists after it. A list that fails to open or to answer is kept out of tables_ and named once
 * through tell_. setLists() has to run first for a list to take part.
 */
#include "query/ListSearch.h"

#include "common/Errors.h"
#include "query/ListRows.h"
#include "query/Question.h"
#include "store/QueryResult.h"
#include "store/TTableDBF.h"
#include "store/WordTable.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <optional>

// An open list and what it was last asked. The field numbers are found once at opening and reused
// when setLists() rebuilds the filter.
struct ListSearch::Table {
    List list;
    TTableDBF table;
    std::optional<ListFilter> filter; // once the table is open and its fields known
    int wordField = -1;
    int clueField = -1;
    int scoreField = -1;
    // What the table was last asked, so that a question it answers already is not asked again.
    std::shared_ptr<const RecordQuestion> question;
    QString index;
    bool every = false;
    bool asked = false;

    explicit Table(List l) : list(std::move(l)) {}
};

namespace {

MergedResult::Order MergedOrder(const QString &indexName, bool byScore)
{
    if (byScore)
        return MergedResult::Order::Score;
    switch (OrderOf(indexName)) {
    case Question::Order::Word:
        return MergedResult::Order::Word;
    case Question::Order::Clue:
        return MergedResult::Order::Clue;
    case Question::Order::WordAndClue:
        return MergedResult::Order::WordAndClue;
    case Question::Order::Records:
        break;
    }
    return MergedResult::Order::Records;
}

// The integer field Score of a word list's table, or -1.
int ScoreFieldOf(TTableDBF &table)
{
    // A Score field of another type counts as no scores at all.
    const int field = table.fieldIndex(WordTable::ScoreField);
    return field >= 0 && table.fieldDefs().at(field).type == TFieldType::ftInteger ? field : -1;
}

} // namespace

ListSearch::ListSearch(std::function<void(const QString &)> tell)
    : tell_(std::move(tell)), earlier_(std::make_unique<EarlierPairs>())
{
}

ListSearch::~ListSearch() = default;

QString ListSearch::CannotOpen(const List &list, const QString &reason)
{
    QString why = reason.trimmed();
    // The message adds its own full stop, so "disk error.." goes in as "disk error".
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("The word list %1 (%2) cannot be opened: %3. It is left out.")
        .arg(list.name, QDir::toNativeSeparators(list.path), why);
}

void ListSearch::setOnPassPoll(std::function<bool()> poll)
{
    poll_ = std::move(poll);
    for (const auto &t : tables_)
        t->table.setOnPassPoll(poll_);
}

void ListSearch::setLists(const std::vector<List> &lists)
{
    // A list still named keeps its open table: opening a big list again costs what a start does.
    std::map<QString, std::unique_ptr<Table>> open;
    // Tables not taken back out of this map are destroyed with it at the end.
    for (auto &t : tables_)
        open.emplace(t->list.path, std::move(t));
    tables_.clear();
    for (const List &list : lists) {
        // A path named twice finds its pointer already moved out the second time, and gets another
        // table opened for it.
        if (const auto kept = open.find(list.path); kept != open.end() && kept->second) {
            std::unique_ptr<Table> t = std::move(kept->second);
            t->list = list;
            // A new filter, because the minimum may have changed and the kept results rest on the
            // old one.
            t->filter.emplace(t->wordField, t->clueField, t->scoreField, list.minScore);
            tables_.push_back(std::move(t));
            continue;
        }
        // The table joins tables_ only once it is open and its fields are known, so one that fails
        // on the way is destroyed with t.
        try {
            if (!QFileInfo(list.path).isFile())
                throw EKwirdelError(QStringLiteral("there is no such file"));
            auto t = std::make_unique<Table>(list);
            t->table.setTableName(list.path);
            t->table.setFiltered(true);
            t->table.setOnPassPoll(poll_);
            t->table.open();
            t->wordField = t->table.fieldIndex(WordTable::WordField);
            t->clueField = t->table.fieldIndex(WordTable::DescriptionField);
            if (t->wordField < 0 || t->clueField < 0)
                throw EKwirdelError(QStringLiteral("it is not a word table"));
            t->scoreField = ScoreFieldOf(t->table);
            t->filter.emplace(t->wordField, t->clueField, t->scoreField, list.minScore);
            tables_.push_back(std::move(t));
            told_.erase(list.path);
        } catch (const std::exception &e) {
            const auto *k = dynamic_cast<const EKwirdelError *>(&e);
            tell(list, k ? k->message() : QString::fromLocal8Bit(e.what()));
        }
    }
}

void ListSearch::tell(const List &list, const QString &reason)
{
    if (told_.insert(list.path).second && tell_)
        tell_(CannotOpen(list, reason));
}

void ListSearch::leaveOut(size_t at, const QString &reason)
{
    // A copy: erase() destroys the Table that owns the list, and tell() needs it afterwards.
    const List list = tables_[at]->list;
    tables_.erase(tables_.begin() + qsizetype(at));
    tell(list, reason);
}

std::shared_ptr<const MergedResult> ListSearch::follow(const TTableDBF &own, bool byScore)
{
    const int ownWord = own.fieldIndex(WordTable::WordField);
    const int ownClue = own.fieldIndex(WordTable::DescriptionField);
    std::vector<MergedResult::Part> parts;
    // The own table is always part 0, even when it is not active, with no list name and no score
    // field.
    parts.push_back({own.active() ? own.result() : QueryResult::Empty(), QString(), ownWord, ownClue, -1});
    EarlierPairs &earlier = *earlier_;
    earlier.clear();
    if (own.active())
        earlier.add({own.result()->store(), ownWord, ownClue, -1}, own.result());
    const bool every = !own.filtered();
    // i moves on only after a list has answered; leaveOut() shifts the next list into place i.
    for (size_t i = 0; i < tables_.size();) {
        Table &t = *tables_[i];
        try {
            if (every) {
                if (!t.asked || !t.every || t.index != own.indexName())
                    t.table.showEveryRecord(own.indexName());
            } else {
                if (!t.asked || t.every || t.index != own.indexName() || t.question != own.question())
                    t.table.setQuestion(own.indexName(), own.question());
                if (t.table.filter() != own.filter())
                    t.table.setFilter(own.filter());
            }
        } catch (const EQuestionStopped &) {
            // A stop ends the whole follow() and is not held against the list, which stays in
            // tables_.
            throw;
        } catch (const EKwirdelError &e) {
            leaveOut(i, e.message());
            continue;
        }
        t.asked = true;
        t.every = every;
        t.index = own.indexName();
        t.question = own.question();
        // rowsOf() has to come before the list's rows are added to earlier, or each row would find
        // its own pair there and be dropped; it also sets the scoredRows() added below.
        std::shared_ptr<const QueryResult> rows = t.filter->rowsOf(t.table.result(), earlier);
        // Its rows under the minimum hide nothing: they show nowhere else either.
        earlier.add({t.table.result()->store(), t.wordField, t.clueField, t.scoreField},
                    t.filter->scoredRows());
        parts.push_back({std::move(rows), t.list.name, t.wordField, t.clueField, t.scoreField});
        ++i;
    }
    return std::make_shared<const MergedResult>(std::move(parts), MergedOrder(own.indexName(), byScore));
}
