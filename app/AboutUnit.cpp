#include "app/AboutUnit.h"

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setFixedSize(529, 246);
}
