/*
 * Marks controls by painting over them from an event filter, driven by the application's
 * focusChanged signal. follow() keeps the filter on the control that has the focus, while
 * outlineMarks() puts it on radio buttons and check boxes for good and tags them with a dynamic
 * property. Both paths meet in eventFilter(), which lets the control paint itself and then has
 * paintOver() add the outline, the ring or both. The property tells follow() which filters are not
 * its own to install or remove.
 */
#include "FocusRing.h"

#include "PagePalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {
// Set on the radio buttons and check boxes whose marks are outlined (the filter stays on them).
const char* const outlinedProperty = "qvOutlinedMark";
} // namespace

FocusRing::FocusRing(QWidget* scope) : QObject(scope), _scope(scope) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* now) {
    if (now == _target)
        return;
    if (_target) {
        // An outlined control keeps its filter when the focus leaves, or its mark would lose the
        // outline at the next paint.
        if (!_target->property(outlinedProperty).toBool())
            _target->removeEventFilter(this);
        _target->update();
    }
    // isAncestorOf() is false for the scope itself, so a focused scope gets no ring, just like a
    // control outside it.
    _target = now && _scope->isAncestorOf(now) ? now : nullptr;
    if (!_target)
        return;
    if (!_target->property(outlinedProperty).toBool())
        _target->installEventFilter(this);
    _target->update();
    emit focusMoved(_target);
}

QRect FocusRing::ringRect(const QWidget* control) {
    // A radio button or check box may be laid out far wider than its mark and text (left
    // aligned): the ring goes round what it shows.
    if (qobject_cast<const QRadioButton*>(control) || qobject_cast<const QCheckBox*>(control)) {
        const int width =
            std::min(control->width(), control->sizeHint().width() + 2 * PagePalette::focusRingWidth);
        return QRect(0, 0, width, control->height());
    }
    return control->rect();
}

void FocusRing::outlineMarks(QWidget* page) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button))
            continue;
        // Tagged buttons are skipped, so a page can be passed again after it has gained buttons.
        if (button->property(outlinedProperty).toBool())
            continue;
        button->setProperty(outlinedProperty, true);
        button->installEventFilter(this);
    }
}

QRect FocusRing::markRect(const QWidget* control) {
    const bool radio = qobject_cast<const QRadioButton*>(control) != nullptr;
    if (!radio && !qobject_cast<const QCheckBox*>(control))
        return {};
    QStyleOptionButton option;
    option.initFrom(control);
    return control->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, control);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    // Paint events that arrive while a control is painting itself pass straight through.
    if (event->type() != QEvent::Paint || _painting || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* control = static_cast<QWidget*>(watched);
    const bool outlined = control->property(outlinedProperty).toBool();
    if (control != _target && !outlined)
        return QObject::eventFilter(watched, event);
    // The control paints itself first (its own handler, through QObject's public entry), then the
    // outline and the ring go over it, inside the same paint event.
    _painting = true;
    static_cast<QObject*>(control)->event(event);
    _painting = false;
    paintOver(control);
    // The control has already handled this event; letting it through would paint the control
    // again, over the ring.
    return true;
}

void FocusRing::paintOver(QWidget* control) {
    QPainter painter(control);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF mark = markRect(control);
    if (!mark.isEmpty() && control->property(outlinedProperty).toBool()) {
        painter.setPen(QPen(PagePalette::markOutline(control), 1.0));
        // The pen is centred on its path, so half a pixel of inset keeps the line inside the mark:
        // a mark from 0 to 16 gets a path from 0.5 to 15.5.
        const QRectF edge = mark.adjusted(0.5, 0.5, -0.5, -0.5);
        if (qobject_cast<QRadioButton*>(control))
            painter.drawEllipse(edge);
        else
            painter.drawRoundedRect(edge, 2, 2);
    }
    if (control == _target && control->hasFocus()) {
        const qreal width = PagePalette::focusRingWidth;
        painter.setPen(QPen(PagePalette::focusRing(control), width));
        // Half the pen's width of inset puts the ring's outer edge on the edge of ringRect(),
        // where the widget does not clip it.
        const QRectF ring = QRectF(ringRect(control)).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(ring, 3, 3);
    }
}
