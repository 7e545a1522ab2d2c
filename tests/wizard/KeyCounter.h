#pragma once

#include <QEvent>
#include <QObject>

// Counts the key events (presses and releases) that reach the widget it is installed on.
class KeyCounter : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++keys;
        return false;
    }
};
