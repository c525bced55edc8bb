#include "editor/EditUnit.h"

TEForm::TEForm(QWidget *parent) : QDialog(parent)
{
    setFixedSize(605, 208);
}
