#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// A top-level window's geometry (without its frame) moved and shrunk as little as needed for the
// window with its frame to lie inside a screen's free area, but never below `minimum`. It is moved
// in from the right and bottom first, so that when it cannot fit, its top left (the title bar)
// stays on the screen. The main window and the file dialogs are fitted alike.
inline QRect fittedIntoScreen(const QRect& geometry, const QRect& freeArea, const QMargins& frame,
                              const QSize& minimum = {}) {
    const QRect room = freeArea.marginsRemoved(frame);
    QRect result(geometry.topLeft(), geometry.size().boundedTo(room.size()).expandedTo(minimum));
    if (result.right() > room.right())
        result.moveRight(room.right());
    if (result.bottom() > room.bottom())
        result.moveBottom(room.bottom());
    if (result.left() < room.left())
        result.moveLeft(room.left());
    if (result.top() < room.top())
        result.moveTop(room.top());
    return result;
}
