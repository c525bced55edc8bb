#include "editor/TUpperEdit.h"

#include "common/TextUtils.h"

#include <QKeyEvent>
#include <QValidator>

#include <limits>

namespace {

// The line edit runs its validator on every change of its text, setText included, and takes
// over what the validator wrote back; upper-casing keeps the length, so the cursor stays put.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        QString upper = UpperText(input);
        if (upper != input)
            input = std::move(upper);
        return Acceptable;
    }
    void fixup(QString &input) const override { input = UpperText(input); }
};

} // namespace

TUpperEdit::TUpperEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new UpperValidator(this));
    setMaxLength(std::numeric_limits<int>::max());
}

void TUpperEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const QString upper = UpperText(text);
    if (text == upper) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent upperEvent(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), upper, event->isAutoRepeat(),
                         event->count(), event->device());
    QLineEdit::keyPressEvent(&upperEvent);
    event->setAccepted(upperEvent.isAccepted());
}
