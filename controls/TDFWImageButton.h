#pragma once

#include <QKeySequence>
#include <QPixmap>
#include <QWidget>

// An image button: one picture up, another while pressed; hand-point cursor; never takes the
// focus; clicks when the left button is released over it. The hint is the tooltip.
class TDFWImageButton : public QWidget {
    Q_OBJECT
public:
    explicit TDFWImageButton(QWidget *parent = nullptr);
    void setPictures(const QPixmap &up, const QPixmap &down);
    // Loads ":/art/<base>_up.png" and ":/art/<base>_down.png", for example "main_search".
    void loadFaces(const QString &base);
    void setHint(const QString &hint);
    QString hint() const { return hint_; }
    // Shown after the hint; the button itself does not listen to the key.
    void setShortcut(const QKeySequence &shortcut);
    bool isDown() const;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateToolTip();

    QPixmap up_;
    QPixmap down_;
    QString hint_;
    QKeySequence shortcut_;
    bool pressed_ = false;
    bool inside_ = false;
};
