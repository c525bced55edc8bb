#pragma once

#include <QAbstractButton>
#include <QKeySequence>
#include <QPixmap>

// An image button: one picture up, another while pressed; hand-point cursor; never takes the
// focus; clicks when the left button is released over it. The hint is the tooltip.
class TDFWImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TDFWImageButton(QWidget *parent = nullptr);
    void setPictures(const QPixmap &up, const QPixmap &down);
    // Loads ":/art/<base>_up.png" and ":/art/<base>_down.png", for example "main_search".
    void loadFaces(const QString &base);
    void setHint(const QString &hint);
    QString hint() const { return hint_; }
    // Shown after the hint only: the window, not the button, listens to the key.
    void setHintShortcut(const QKeySequence &shortcut);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateToolTip();

    QPixmap up_;
    QPixmap down_;
    QString hint_;
    QKeySequence shortcut_;
};
