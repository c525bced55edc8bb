#pragma once

#include <QValidator>

class QComboBox;

// The typing limit of a history input. What the user types or pastes is cut so that the text is
// no longer than the limit, or than it already was; a history item chosen or completed keeps its
// whole length. A maximum length on the edit would cut those items too.
class TInputLimit : public QValidator {
    Q_OBJECT
public:
    TInputLimit(QComboBox *box, int limit);
    int limit() const { return limit_; }
    State validate(QString &input, int &pos) const override;

private:
    QComboBox *box_;
    int limit_;
    qsizetype lastLength_ = 0; // the text's length before the change being validated
};

// Puts a typing limit on an editable combo box.
void LimitTyping(QComboBox *box, int limit);
