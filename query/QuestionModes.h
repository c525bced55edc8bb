#pragma once

// The window's modes, as every kind of question reads them.
struct QuestionModes {
    bool anagram = false;
    bool extended = false;
    bool ignoreAccents = false;
};

// Which input a kind of question asks about.
enum class QuestionInput { Word, Clue };
