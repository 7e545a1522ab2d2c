#include "FocusRing.h"

#include "PagePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

// The scope is also the parent, so this object does not outlive it. Focus already inside the scope
// is noticed only at the next focus change.
FocusRing::FocusRing(QWidget* scope) : QObject(scope), _scope(scope) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* now) {
    if (now == _target)
        return;
    if (_target) {
        _target->removeEventFilter(this);
        _target->update();
    }
    _target = now && _scope->isAncestorOf(now) ? now : nullptr;
    if (!_target)
        return;
    _target->installEventFilter(this);
    _target->update();
    emit focusMoved(_target);
}

QRect FocusRing::ringRect(const QWidget* control) {
    // A radio button or check box may be laid out far wider than its mark and text (left
    // aligned): the ring goes round what it shows.
    if (qobject_cast<const QRadioButton*>(control) || qobject_cast<const QCheckBox*>(control)) {
        // The extra width leaves room for the ring on both sides. With a ring of 2, a control 400
        // wide and a hint of 120 give 124.
        const int width =
            std::min(control->width(), control->sizeHint().width() + 2 * PagePalette::focusRingWidth);
        return QRect(0, 0, width, control->height());
    }
    return control->rect();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _target || event->type() != QEvent::Paint || _painting)
        return QObject::eventFilter(watched, event);
    QWidget* control = _target;
    // The control paints itself first (its own handler, through QObject's public entry), then the
    // ring goes over it, inside the same paint event.
    _painting = true;
    static_cast<QObject*>(control)->event(event);
    _painting = false;
    if (control->hasFocus()) {
        QPainter painter(control);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = PagePalette::focusRingWidth;
        painter.setPen(QPen(PagePalette::focusRing(control), width));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = QRectF(ringRect(control)).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(ring, 3, 3);
    }
    return true;
}
