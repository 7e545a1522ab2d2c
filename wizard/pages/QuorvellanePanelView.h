#pragma once

#include "ButtonOptions.h"

class QWidget;

// What every page of the wizard offers its container. Each page class also has a static
// `buttons(const QuorvellaneSwitch&)`, a pure function of the switch's state; the container asks
// it for the current page whenever the switch announces a change.
class QuorvellanePanelView {
public:
    virtual ~QuorvellanePanelView() = default;

    // The page's own buttons for the current state of the switch (the static query, dispatched).
    virtual ButtonOptions currentButtons() const = 0;
    // The page's first control in layout order, which takes the focus when the page appears; none
    // for a page without controls.
    virtual QWidget* firstControl() const = 0;
    // The page as a widget.
    virtual QWidget* widget() = 0;
};
