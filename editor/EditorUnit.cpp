#include "editor/EditorUnit.h"

TEditorForm::TEditorForm(QWidget *parent) : QDialog(parent)
{
    setFixedSize(801, 544);
}
