#pragma once

#include <QAbstractButton>

// A flat text button: green face, black 2-pixel border, black caption; white caption while
// hovered, silver border while pressed; never takes the focus; clicks on left release over it.
class TDFWSquareButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TDFWSquareButton(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return text(); }
    bool isHovered() const { return underMouse_; }
    // The colours the next paint uses, for what the user sees.
    QColor captionColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool underMouse_ = false;
};
