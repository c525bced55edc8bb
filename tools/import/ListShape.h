#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <deque>

// The shape of a word list: the separator of its fields and whether it is scored
// ("word;score[;clue]"), judged once from its first lines.

enum class Separator { Auto, Tab, Semicolon, Comma };

// Auto: scored only when the list's shape allows no other reading (a header naming the score, or
// a third field after the number) or a minimum score is asked for.
enum class Scored { Auto, Yes, No };

// What a list's file name says of it. A ".dict" list is scored; in a ".dict" or ".csv" list a tab
// between quotes is part of a text, as those lists' writers quote it, and tells nothing of the
// separator.
enum class ListName { Plain, Dict, Csv };
ListName ListNameOf(QStringView fileName);

// "tab", "semicolon", "comma" or the character itself; throws EKwirdelError for anything else.
Separator SeparatorFromName(const QString &name);
QChar SeparatorChar(Separator separator); // not for Auto

// True for a first line that names the columns ("word,clue", "word;score;clue" and the like).
bool IsHeaderLine(QStringView line);

struct ListShape {
    QChar separator = u'\t';
    bool scored = false;
    // Read as word;clue although nearly every second field is a whole number.
    bool numericClues = false;
};

// The first lines of a list, kept until there are enough to judge its shape by.
class ShapeSample {
public:
    // Lines with text that the shape is judged by; blank lines among them are kept too.
    static constexpr int kLines = 200;

    struct Line {
        int number;
        QString text;
        bool tooLong; // kept empty
    };

    // Keeps the line; true once kLines lines with text are kept.
    bool add(int number, QStringView text, bool tooLong);

    // The separator that most of the lines use outside quotes; a tab anywhere (outside quotes in
    // a list named ".dict" or ".csv") wins, and bare words give Tab.
    Separator separator(ListName name = ListName::Plain) const;

    // The shape of the lines kept: the separator given unless it is Auto, and given Scored::Auto
    // a list named ".dict" is scored, and one whose lines almost all hold a whole number as their
    // second field is scored only when its shape allows no other reading or scoresWanted.
    ListShape judge(Separator given, Scored scored, bool scoresWanted, ListName name = ListName::Plain) const;

    // Hands the lines kept back, in order, and keeps none.
    std::deque<Line> take();

private:
    std::deque<Line> lines_;
    int withText_ = 0;
};

// ShapeSample::separator() of the first lines of text.
Separator DetectSeparator(QStringView text);
