#pragma once

#include <QLineEdit>

// A single-line box that holds upper-case text only: whatever enters it, typed, pasted, dropped
// or set by the caller, is upper-cased by UpperText before it becomes the box's text, so
// textChanged reports the final text once. No length limit.
class TUpperEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TUpperEdit(QWidget *parent = nullptr);

protected:
    // Typed letters are upper-cased before they are inserted, so typing keeps its undo steps.
    void keyPressEvent(QKeyEvent *event) override;
};
