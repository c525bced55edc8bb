/*
 * Builds the record dialog at fixed pixel positions over a background picture and turns its two
 * buttons into the results 1 and 2. The code neither checks nor stores the texts; they stay in the
 * boxes for whoever ran the dialog. Each time the window becomes active, the focus goes to the
 * first box.
 */
#include "editor/EditUnit.h"

#include "controls/FormLook.h"
#include "controls/TDFWImageButton.h"
#include "controls/WindowDragger.h"
#include "editor/TUpperEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Gives both boxes the same look; only the top edge differs.
void SetupTextBox(TUpperEdit *box, int top)
{
    box->setGeometry(19, top, 566, 37);
    box->setFrame(false);
    box->setFont(ArialPixels(33, true));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, InputColor());
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
}

} // namespace

TEForm::TEForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(ArialPixels(13));
    Image1 = AddBackground(this, QStringLiteral("record.jpg"), QSize(605, 208));
    dragger_ = new WindowDragger(Image1, this);

    Label1 = new QLabel(this);
    // As wide as the dialog allows: the label is transparent, so this looks like a label sized
    // to its text and no title is ever cut.
    Label1->setGeometry(16, 15, 605 - 2 * 16, 32);
    Label1->setFont(ArialPixels(27, true));
    // Mouse events pass through the title to the background beneath, so a drag can start on the
    // text as well.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Edit1 = new TUpperEdit(this);
    SetupTextBox(Edit1, 56);
    Edit2 = new TUpperEdit(this);
    SetupTextBox(Edit2, 113);
    setTabOrder(Edit1, Edit2);

    DFWImageButton1 = new TDFWImageButton(this);
    DFWImageButton1->loadFaces(QStringLiteral("record_save"));
    DFWImageButton1->setGeometry(12, 157, 115, 43);
    DFWImageButton1->setHint(QStringLiteral("Save changes"));
    connect(DFWImageButton1, &TDFWImageButton::clicked, this, &TEForm::DFWImageButton1Click);

    DFWImageButton2 = new TDFWImageButton(this);
    DFWImageButton2->loadFaces(QStringLiteral("record_cancel"));
    DFWImageButton2->setGeometry(128, 157, 115, 43);
    DFWImageButton2->setHint(QStringLiteral("Cancel editing"));
    connect(DFWImageButton2, &TDFWImageButton::clicked, this, &TEForm::DFWImageButton2Click);
}

void TEForm::FormActivate()
{
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
}

void TEForm::DFWImageButton1Click()
{
    // Callers compare the result of exec() with 1 and write to the table only then.
    done(1);
}

void TEForm::DFWImageButton2Click()
{
    done(2);
}

void TEForm::reject()
{
    // QDialog's own reject() would end with 0; this keeps it the same answer as the cancel button.
    done(2);
}

void TEForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TEForm::keyPressEvent(QKeyEvent *event)
{
    // Only SAVE and CANCEL answer.
    if (!SwallowAnswerKeys(event))
        QDialog::keyPressEvent(event);
}
