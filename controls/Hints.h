#pragma once

#include <QKeySequence>
#include <QString>

class QApplication;

// The program-wide hint settings: light green tooltips, shown after 500 ms for 2500 ms.
inline constexpr unsigned HintColor = 0x8FEF50;
inline constexpr int HintPause = 500;
inline constexpr int HintHidePause = 2500;

// A command's hint with its shortcut added, "Copy (Ctrl+C)"; the hint alone without one.
QString HintText(const QString &hint, const QKeySequence &shortcut);
// Applies the hint settings to the whole application.
void ApplyHintSettings(QApplication &app);
