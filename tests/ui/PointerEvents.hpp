#pragma once

// The pointer's enter and leave, sent straight to a widget: the offscreen platform has no
// pointer of its own to move.

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace tarnwick::testing {

inline void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

} // namespace tarnwick::testing
