/*
 * Builds a frameless dialog from a background picture, two centred labels and one square button,
 * all placed by fixed pixel coordinates. The button's click ends in reject(), while key presses go
 * through SwallowAnswerKeys and close requests through closeEvent before QDialog may act on them.
 */
#include "app/AboutUnit.h"

#include "KwirdelVersion.h"
#include "controls/FormLook.h"
#include "controls/TDFWSquareButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFont(ArialPixels(13));
    // Comes first because Qt stacks siblings in creation order: the labels and the button made
    // afterwards lie above the picture.
    Image1 = AddBackground(this, QStringLiteral("about.jpg"), QSize(529, 246));

    Label1 = new QLabel(this);
    Label1->setGeometry(64, 56, 425, 57);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ArialPixels(18, true));
    Label1->setStyleSheet(QStringLiteral("color: #FFFF00; background: transparent;"));
    Label1->setText(QStringLiteral("Kwirdel, the crossword helper\nFree software by the Kwirdel authors"));

    VersionLabel = new QLabel(this);
    VersionLabel->setGeometry(64, 150, 425, 20);
    VersionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel->setFont(ArialPixels(14, true));
    VersionLabel->setStyleSheet(QStringLiteral("color: #E8F8E0; background: transparent;"));
    // qVersion() names the Qt library loaded at run time, which may be newer than the one built
    // against.
    VersionLabel->setText(QStringLiteral("Version %1 (Qt %2)")
                              .arg(QStringLiteral(KWIRDEL_VERSION), QString::fromLatin1(qVersion())));

    DFWSquareButton1 = new TDFWSquareButton(QStringLiteral("CLOSE"), this);
    DFWSquareButton1->setGeometry(11, 219, 113, 17);
    connect(DFWSquareButton1, &TDFWSquareButton::clicked, this, &TAboutForm::DFWSquareButton1Click);
}

void TAboutForm::DFWSquareButton1Click()
{
    reject();
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    // No key closes the about box: CLOSE is the only way out.
    if (!SwallowAnswerKeys(event))
        QDialog::keyPressEvent(event);
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    // Only CLOSE closes the box, not a close asked by the window manager.
    if (event->spontaneous()) {
        // A close event arrives accepted, so returning without ignore() would let the window
        // close.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
