#include "report/PrintUnit.h"

TPrintForm::TPrintForm(QWidget *parent) : QWidget(parent)
{
    setFixedSize(190, 297);
}
