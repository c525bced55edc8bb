#pragma once

#include <QWidget>

// A flat text button: green face, black 2-pixel border, black caption; white caption while
// hovered, silver border while pressed; never takes the focus; clicks on left release over it.
class TDFWSquareButton : public QWidget {
    Q_OBJECT
public:
    explicit TDFWSquareButton(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return caption_; }
    bool isHovered() const { return hovered_; }
    bool isDown() const { return pressed_; }
    // The colours the next paint uses, for what the user sees.
    QColor captionColor() const;
    QColor borderColor() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString caption_;
    bool hovered_ = false;
    bool pressed_ = false;
};
