#pragma once

#include <QDialog>

class QLabel;
class TDFWImageButton;
class TUpperEdit;
class WindowDragger;

// The record dialog: a word and its description in two upper-case boxes. SAVE answers 1,
// CANCEL answers 2; Enter and Escape do nothing. The caller sets the title and both texts, centres
// the dialog and reads the texts back after a 1. The dialog itself touches no data.
class TEForm : public QDialog {
    Q_OBJECT
public:
    explicit TEForm(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;                   // background; dragging the window
    QLabel *Label1 = nullptr;                   // title, set by the caller
    TUpperEdit *Edit1 = nullptr;                // word
    TUpperEdit *Edit2 = nullptr;                // description
    TDFWImageButton *DFWImageButton1 = nullptr; // SAVE
    TDFWImageButton *DFWImageButton2 = nullptr; // CANCEL

    void FormActivate();
    void DFWImageButton1Click();
    void DFWImageButton2Click();

    // A close from outside (the window system) answers Cancel.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    WindowDragger *dragger_ = nullptr;
};
