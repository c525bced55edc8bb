#pragma once

#include <QDialog>

class QLabel;
class TDFWImageButton;

// The yes/no question dialog: YES answers 1, NO answers 2; Enter and Escape do nothing.
class TQForm : public QDialog {
    Q_OBJECT
public:
    explicit TQForm(QWidget *parent = nullptr);
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    TDFWImageButton *DFWImageButton1 = nullptr; // YES
    TDFWImageButton *DFWImageButton2 = nullptr; // NO

    // The question in Label1, in its 20-pixel type when it fits; a longer one is wrapped and set
    // smaller until it fits the label, so that no part of it is cut off.
    void setQuestion(const QString &question);

    void DFWImageButton1Click();
    void DFWImageButton2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
