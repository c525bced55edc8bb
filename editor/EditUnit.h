#pragma once

#include <QDialog>

class TEForm : public QDialog {
    Q_OBJECT
public:
    explicit TEForm(QWidget *parent = nullptr);
};
