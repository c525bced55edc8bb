#pragma once

#include "query/Query.h"

#include <QStringView>

// The kinds of question the search window asks, each one predicate type.
enum class QuestionKind { Pattern, ExtendedPattern, Anagram, ExtendedAnagram, ClueWords, ExtendedClueWords };

// The kind the word input asks with the window's modes; an anagram question in today's syntax with
// accents counted keeps today's matcher and its exact letter keys.
QuestionKind WordKind(QStringView text, bool anagram, bool extended, bool ignoreAccents);
QuestionKind ClueKind(bool extended);

// The predicate of a kind over the field, asking `text`. Throws EPatternError for a text the kind
// cannot read.
PredicatePtr MakePredicate(QuestionKind kind, int field, QStringView text, bool ignoreAccents);
