#pragma once

#include "query/Query.h"
#include "query/QuestionModes.h"

#include <QString>
#include <QStringView>

// The kinds of question the search window asks, each one predicate type registered once in
// QuestionKinds.cpp with its name here, in this order; the compiler holds the two together. A word
// text is asked by the first kind, in this order, that takes it in the modes.
enum class QuestionKind {
    Pattern,
    Enumeration,
    ExtendedPattern,
    Anagram,
    ExtendedAnagram,
    ClueWords,
    ExtendedClueWords,
    Count
};

// The kind the word input asks with the window's modes; an anagram question in today's syntax with
// accents counted keeps today's matcher and its exact letter keys.
QuestionKind WordKind(QStringView text, bool anagram, bool extended, bool ignoreAccents);
QuestionKind ClueKind(bool extended);

// The predicate of a kind over the field, asking `text`. Throws EPatternError for a text the kind
// cannot read.
PredicatePtr MakePredicate(QuestionKind kind, int field, QStringView text, bool ignoreAccents);

// What the kinds that may ask about an input in these modes say of their syntax: each kind's
// tooltip line, and its part of the one-line band below the buttons (empty when it has none).
QString InputTip(QuestionInput input, const QuestionModes &modes);
QString InputHint(QuestionInput input, const QuestionModes &modes);
