#include "app/AboutUnit.h"

#include "controls/Art.h"
#include "controls/TDFWSquareButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(529, 246);
    QFont text(QStringLiteral("Arial"));
    text.setPixelSize(13);
    setFont(text);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 529, 246);
    Image1->setPixmap(ArtPixmap(QStringLiteral("about.jpg")));

    Label1 = new QLabel(this);
    Label1->setGeometry(64, 56, 425, 57);
    Label1->setAlignment(Qt::AlignCenter);
    QFont credits(QStringLiteral("Arial"));
    credits.setPixelSize(18);
    credits.setBold(true);
    Label1->setFont(credits);
    Label1->setStyleSheet(QStringLiteral("color: #FFFF00; background: transparent;"));
    Label1->setText(QStringLiteral("Kwirdel, the crossword helper\nFree software by the Kwirdel authors"));

    VersionLabel = new QLabel(this);
    VersionLabel->setGeometry(64, 150, 425, 20);
    VersionLabel->setAlignment(Qt::AlignCenter);
    QFont version(QStringLiteral("Arial"));
    version.setPixelSize(14);
    version.setBold(true);
    VersionLabel->setFont(version);
    VersionLabel->setStyleSheet(QStringLiteral("color: #E8F8E0; background: transparent;"));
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
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    // Only CLOSE closes the box, not a close asked by the window manager.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
