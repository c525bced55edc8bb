#pragma once

#include "store/KeptList.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <span>
#include <vector>

// What a search reads of a store's records before it reads a text: per field, one value a slot,
// made from the slot's text on first use. Held apart from the texts, which a search never
// writes. A slot never changes once made, so a list made at one revision stays right at every
// later one as long as new slots get their values (see added).
class SearchLists {
public:
    enum Kind : quint8 { Signatures, Details, Shapes, AnagramKeys, LetterFacts, WholeWords };
    static constexpr size_t KindCount = 6;

    // The texts the lists are made from, as the store that owns them lends them out.
    class Texts {
    public:
        virtual int fieldCount() const = 0;
        virtual size_t slotCount() const = 0;
        // A slot's text of the field; `scratch` holds it when it must be decoded.
        virtual QStringView text(quint32 slot, int field, QString &scratch) const = 0;

    protected:
        ~Texts() = default;
    };

    explicit SearchLists(const Texts &texts) : records_(texts) {}
    SearchLists(const SearchLists &) = delete;
    SearchLists &operator=(const SearchLists &) = delete;

    // The value of a text for each kind.
    static quint64 ValueOf(Kind kind, QStringView text);
    // A text's length (255 for any longer) in the low byte, its TextHead above it.
    static quint64 ShapeOf(QStringView text);
    // A text's TextLetters in the low 16 bits, its TextLastLetter above them.
    static quint64 LetterFactsOf(QStringView text);

    // The kind's list for a field, made for every slot on first use. Lists of different kinds
    // may be made on two threads at once; one kind's lists belong to one thread at a time.
    const quint64 *of(Kind kind, int field);
    const quint64 *signaturesOf(int field) { return of(Signatures, field); }
    const quint64 *detailsOf(int field) { return of(Details, field); }
    const quint64 *shapesOf(int field) { return of(Shapes, field); }
    const quint64 *anagramKeysOf(int field) { return of(AnagramKeys, field); }
    const quint64 *letterFactsOf(int field) { return of(LetterFacts, field); }
    const quint64 *wholeWordsOf(int field) { return of(WholeWords, field); }

    // A kind's lists by field, an empty one for a field not asked for yet; the kept file saves
    // them.
    const std::vector<KeptList> &lists(Kind kind) const { return lists_[kind]; }
    // Puts the kind's list for a field, as the kept file holds it.
    void put(Kind kind, int field, KeptList list) { listFor(kind, field) = std::move(list); }

    // A new slot with these field texts (the key field's ignored): the lists made so far get its
    // values.
    void added(const QStringList &values, int keyField);

    // After a pass that read the kept list at `list` whole (see KeptList::release).
    void releaseKept(const quint64 *list) const;
    // After a pass: the pages of lists read in place here and there (see KeptList::releaseReached),
    // but for the lists in `keep`, which the same kind of question asked again reads.
    void releaseReachedKept(std::span<const quint64 *const> keep) const;
    // Before a pass that reads much of the kept list at `list` (see KeptList::readIn).
    void readInKept(const quint64 *list) const;

    // The kept file holds the lists as they are at `revision`, `count` of them.
    void markSaved(quint64 revision, size_t count)
    {
        savedRevision_ = revision;
        savedLists_ = count;
    }
    quint64 savedRevision() const { return savedRevision_; }
    bool isSaved(quint64 revision, size_t count) const
    {
        return savedRevision_ == revision && savedLists_ == count;
    }

private:
    KeptList &listFor(Kind kind, int field);
    const KeptList *keptAt(const quint64 *list) const;

    const Texts &records_;
    std::array<std::vector<KeptList>, KindCount> lists_;
    quint64 savedRevision_ = ~quint64(0);
    size_t savedLists_ = 0;
};
