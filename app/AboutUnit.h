#pragma once

#include <QDialog>

class QLabel;
class TDFWSquareButton;

// The about box: the credits, a version line and a flat CLOSE button, its only way out.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr; // the credits
    QLabel *VersionLabel = nullptr;
    TDFWSquareButton *DFWSquareButton1 = nullptr; // CLOSE

    void DFWSquareButton1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
