#include "app/QuestUnit.h"

TQForm::TQForm(QWidget *parent) : QDialog(parent)
{
    setFixedSize(293, 114);
}
