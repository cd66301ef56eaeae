#include "app/VideoAreaInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "player/CDvdMpcCore.h"

namespace quarn {

VideoAreaInput::VideoAreaInput(CDvdMpcCore& core) : core_(core)
{
    auto* host = qobject_cast<QWidget*>(core_.HostWindow());
    host->installEventFilter(this);
    host->setMouseTracking(true);
    // The keys come to whichever widget of the window has the focus (the video area seldom
    // does): they are looked at on their way there.
    qApp->installEventFilter(this);
}

VideoAreaInput::~VideoAreaInput()
{
    qApp->removeEventFilter(this);
    if (QObject* host = core_.HostWindow()) host->removeEventFilter(this);
}

bool VideoAreaInput::MenuKey(int key)
{
    // Only while a menu with buttons shows: otherwise the keys are the widgets' own.
    uint32_t buttons = 0;
    uint32_t current = 0;
    if (!core_.CurrentButton(buttons, current) || buttons == 0) return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        core_.ActivateHighlightedButton();
        return true;
    case Qt::Key_Left:
        core_.SelectRelativeButton(DVD_Relative_Left);
        return true;
    case Qt::Key_Up:
        core_.SelectRelativeButton(DVD_Relative_Upper);
        return true;
    case Qt::Key_Right:
        core_.SelectRelativeButton(DVD_Relative_Right);
        return true;
    case Qt::Key_Down:
        core_.SelectRelativeButton(DVD_Relative_Lower);
        return true;
    default:
        return false;
    }
}

bool VideoAreaInput::eventFilter(QObject* watched, QEvent* event)
{
    auto* host = qobject_cast<QWidget*>(core_.HostWindow());
    if (!host) return false;
    if (event->type() == QEvent::KeyPress) {
        // A key for any widget of the video area's window (not a dialog's).
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != host->window()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        return MenuKey(key->key());
    }
    if (watched != host) return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        core_.SelectButtonAt(p.x(), p.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint p = mouse->position().toPoint();
        core_.ActivateButtonAt(p.x(), p.y());
        return true;
    }
    default:
        return false;
    }
}

}  // namespace quarn
