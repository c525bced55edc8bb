#pragma once

#include <QDialog>

class TEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorForm(QWidget *parent = nullptr);
};
