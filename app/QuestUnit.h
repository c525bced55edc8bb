#pragma once

#include <QDialog>

class TQForm : public QDialog {
    Q_OBJECT
public:
    explicit TQForm(QWidget *parent = nullptr);
};
