#include "app/VideoAreaInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "dvd/CDvdMpcCore.h"

namespace quarn {

VideoAreaInput::VideoAreaInput(CDvdMpcCore& core) : core_(core)
{
    QWidget* host = core_.HostWindow();
    host->installEventFilter(this);
    host->setMouseTracking(true);
}

VideoAreaInput::~VideoAreaInput()
{
    if (QWidget* host = core_.HostWindow()) host->removeEventFilter(this);
}

bool VideoAreaInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != core_.HostWindow()) return false;
    switch (event->type()) {
    case QEvent::KeyRelease:
        switch (static_cast<QKeyEvent*>(event)->key()) {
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
