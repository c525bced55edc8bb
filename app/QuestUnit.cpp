/*
 * Builds a frameless yes/no dialog at fixed pixel positions, whose text changes from question to
 * question. Each button's click handler ends the modal loop through done(), and the number given
 * there becomes the result of exec(). The key and close handlers hold back the other ways out.
 */
#include "app/QuestUnit.h"

#include "controls/FormLook.h"
#include "controls/TDFWImageButton.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

TQForm::TQForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFont(ArialPixels(13));
    Image1 = AddBackground(this, QStringLiteral("question.jpg"), QSize(293, 114));

    Label1 = new QLabel(this);
    Label1->setGeometry(8, 21, 279, 33);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ArialPixels(20, true));
    Label1->setAttribute(Qt::WA_TranslucentBackground);

    DFWImageButton1 = new TDFWImageButton(this);
    DFWImageButton1->loadFaces(QStringLiteral("question_yes"));
    DFWImageButton1->setGeometry(24, 60, 117, 43);
    connect(DFWImageButton1, &TDFWImageButton::clicked, this, &TQForm::DFWImageButton1Click);

    DFWImageButton2 = new TDFWImageButton(this);
    DFWImageButton2->loadFaces(QStringLiteral("question_no"));
    DFWImageButton2->setGeometry(152, 60, 117, 43);
    connect(DFWImageButton2, &TDFWImageButton::clicked, this, &TQForm::DFWImageButton2Click);
}

void TQForm::setQuestion(const QString &question)
{
    constexpr int Designed = 20, Smallest = 8;
    const QRect room(QPoint(0, 0), Label1->size());
    QFont font = ArialPixels(Designed, true);
    // The width on one line decides: 279 pixels in the 20-pixel type stay unwrapped, 280 turn
    // wrapping on. Only a wrapped text shrinks, a pixel at a time and no further than 8.
    bool wrap = QFontMetrics(font).horizontalAdvance(question) > room.width();
    if (wrap) {
        while (font.pixelSize() > Smallest && !room.contains(QFontMetrics(font).boundingRect(
                                                  room, Qt::AlignCenter | Qt::TextWordWrap, question)))
            font.setPixelSize(font.pixelSize() - 1);
    }
    // Set on every call, so a short question after a long one gets its single line and full size
    // back.
    Label1->setWordWrap(wrap);
    Label1->setFont(font);
    Label1->setText(question);
}

void TQForm::DFWImageButton1Click()
{
    done(1);
}

void TQForm::DFWImageButton2Click()
{
    done(2);
}

void TQForm::keyPressEvent(QKeyEvent *event)
{
    // Only a click answers: QDialog would take Enter and Escape as answers.
    if (!SwallowAnswerKeys(event))
        QDialog::keyPressEvent(event);
}

void TQForm::closeEvent(QCloseEvent *event)
{
    // Only YES or NO answers: a close asked by the window manager is no answer.
    if (event->spontaneous()) {
        // A close event is accepted by default, which would hide the dialog.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
