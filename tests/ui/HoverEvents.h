#pragma once

// The pointer entering and leaving a widget, as the window system reports them.

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace quarn::test {

inline void Hover(QWidget& w, bool on)
{
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

}  // namespace quarn::test
