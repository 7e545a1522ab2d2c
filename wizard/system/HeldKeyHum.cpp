/*
 * Filters the whole application's events to turn one key into paired start and stop calls. The
 * held flag keeps them paired: a second press starts nothing, and a release after the application
 * was deactivated stops nothing.
 */
#include "HeldKeyHum.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

HeldKeyHum::HeldKeyHum(int key, std::function<void()> start, std::function<void()> stop, QObject* parent)
    : QObject(parent), _key(key), _start(std::move(start)), _stop(std::move(stop)) {
    qApp->installEventFilter(this);
}

HeldKeyHum::~HeldKeyHum() {
    // Destruction during a hold still calls stop.
    release();
}

QString HeldKeyHum::keyName(int key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

bool HeldKeyHum::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
        release();
        return false;
    }
    // Qt offers a key to the window object before the widget, so only the widget's delivery
    // counts.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != _key)
        return false;
    // A key held down sends repeats (as press and release pairs under X11): one hold.
    if (!key->isAutoRepeat()) {
        if (type == QEvent::KeyPress && !_held) {
            _held = true;
            if (_start)
                _start();
        } else if (type == QEvent::KeyRelease) {
            release();
        }
    }
    return true;
}

void HeldKeyHum::release() {
    if (!_held)
        return;
    // Cleared before the callback, so a nested release returns early.
    _held = false;
    if (_stop)
        _stop();
}
