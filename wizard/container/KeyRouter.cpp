#include "KeyRouter.h"

#include "ContainerView.h"
#include "QuorvellanePanelView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// Set on a row button while the focus the wizard put on it stays there (see placeFocus).
constexpr const char* placedProperty = "qvFocusPlacedByWizard";

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

KeyRouter::KeyRouter(ContainerView* container) : QObject(container), _container(container) {
    qApp->installEventFilter(this);
}

void KeyRouter::placeFocus(QPushButton* button) {
    button->setProperty(placedProperty, true);
    button->setFocus(Qt::OtherFocusReason);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    // The mark of placeFocus() goes with the focus.
    if (event->type() == QEvent::FocusOut && watched->property(placedProperty).isValid()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            watched->setProperty(placedProperty, false);
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key->key()))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !_container->isAncestorOf(widget))
        return false;
    // The release is the control's no more than the press was (a theme's button presses on it).
    if (event->type() == QEvent::KeyPress)
        handleKey(key);
    return true;
}

bool KeyRouter::handleKey(QKeyEvent* event) {
    const int key = event->key();
    if (!isEnter(key) && key != Qt::Key_Escape)
        return false;
    // A key held down (a slow release, a tremor) is one press: its repeats would otherwise walk
    // through the pages and on into "Save Settings?" without a deliberate press.
    if (!event->isAutoRepeat()) {
        if (isEnter(key))
            enter();
        else
            escape();
    }
    event->accept();
    return true;
}

// Enter presses the focused push button, or else the button that moves on. A leaving button
// (Cancel, Close) that the wizard itself put the focus on, while nothing moves on, is not pressed
// by Enter: the user has not chosen it.
void KeyRouter::enter() {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    const bool placed = focused && focused->property(placedProperty).toBool() &&
                        (focused == _container->button(ButtonOptions::Cancel) ||
                         focused == _container->button(ButtonOptions::Close));
    QPushButton* target =
        focused && _container->isAncestorOf(focused) && !placed ? focused : _container->forwardButton();
    if (target && target->isVisible() && target->isEnabled())
        target->click();
}

// Esc leaves as the row's leaving button does: Cancel, or where the page says so (the summary once
// the device and the file are written), Close. Where the row shows no such button (readings run on
// the calibration page), the page may take it.
void KeyRouter::escape() {
    QuorvellanePanelView* page = _container->currentPanel();
    if (!page)
        return;
    if (QPushButton* leave = _container->buttonRow()->firstShownOf(page->escapeButtons()))
        leave->click();
    else
        page->escapeWithoutRow();
}
