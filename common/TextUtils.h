#pragma once

#include <QString>
#include <QStringView>

// Text matching, word functions and the small program-wide services that need no GUI.
// Texts are QString; a character is one QChar; positions count from 1.

// The program's directory with exactly one trailing "/", whatever the current directory.
QString AppDir();
// Runs every pending event, then returns.
void PumpMessages();

QString UpperText(QStringView text);
bool MatchPattern(QStringView pattern, QStringView value);
bool MatchPrefix(QStringView prefix, QStringView text);
QString ZeroPad(int number, unsigned char width);

int WordCount(QStringView text);
int WordPos(int start, int n, QStringView text);
QString ExtractWords(int first, int count, QStringView text);
QString CleanWord(QStringView word);
bool MatchClue(QStringView query, QStringView value, bool wholeWords);

// Trimming removes U+0000..U+0020 from both ends and nothing else.
QStringView TrimText(QStringView text);
