/*
 * Changes how tooltips look and behave across the whole application. A proxy style sets the wait
 * before a tooltip appears, and an event filter on the application shows the text itself so that
 * it can set how long it stays. ApplyHintSettings installs both and the colours; HintText only
 * builds a string.
 */
#include "controls/Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace {

class HintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt keeps a tooltip up for a time that grows with its length; ours stays a fixed time.
class HintTimer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees events of objects that are not widgets too, so this check must come
        // before the cast below.
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false; // let it travel to the parent, as Qt does
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), text, widget, QRect(), HintHidePause);
        return true;
    }
};

} // namespace

QString HintText(const QString &hint, const QKeySequence &shortcut)
{
    // An empty hint stays empty even with a shortcut, so no tooltip shows a key alone.
    if (shortcut.isEmpty() || hint.isEmpty())
        return hint;
    return QStringLiteral("%1 (%2)").arg(hint, shortcut.toString(QKeySequence::NativeText));
}

void ApplyHintSettings(QApplication &app)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgb(HintColor));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Window, QColor::fromRgb(HintColor));
    palette.setColor(QPalette::WindowText, Qt::black);
    QToolTip::setPalette(palette);
    // Passed by name, so the proxy creates its own base style of the same kind instead of sharing
    // the one in use; the application owns the proxy.
    QApplication::setStyle(new HintStyle(QApplication::style()->name()));
    app.installEventFilter(new HintTimer(&app));
}
