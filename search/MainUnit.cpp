#include "search/MainUnit.h"

TMainForm::TMainForm(QWidget *parent) : QWidget(parent)
{
    setFixedSize(802, 545);
}
