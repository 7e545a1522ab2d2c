#pragma once

#include <QObject>

class ContainerView;
class QKeyEvent;
class QPushButton;

// Enter, Return and Esc by the wizard's own rule. Enter reaches the rule before the control that
// has the focus sees it: under some desktops' themes (GNOME's and the GTK 3 theme) Enter presses
// a focused radio button, check box or push button itself, as Space does; on the mode page it
// ticked the focused choice instead of moving on, and it pressed a Cancel the wizard had only put
// the focus on. An application filter runs before the control and before any filter of its own.
// Esc reaches the rule when no control of the page takes it.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    explicit KeyRouter(ContainerView* container);

    // Puts the focus on a row button for the user, who has not chosen it: the button knows until
    // the focus moves on (the window losing the focus to an alert or a menu does not count).
    void placeFocus(QPushButton* button);

    // Enter, Return and Esc by the wizard's own rule; false for other keys.
    bool handleKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void escape();

    ContainerView* _container;
};
