#pragma once

#include "ButtonOptions.h"
#include "FoundDongle.h"
#include "QuorvellaneSwitch.h"

#include <QString>

#include <optional>

class QWidget;

// What every page of the wizard offers its container. Each page class also has a static
// `buttons(const QuorvellaneSwitch&)`, a pure function of the switch's state, and a title for the
// page list (see WizardPages, where the pages are listed); the container asks the query of the
// current page whenever the switch announces a change. What a page does not declare here is the
// same on every page, as the defaults say.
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

    // A row button's label on this page; empty for the member's own label.
    virtual QString buttonLabel(ButtonOptions) const { return {}; }
    // What a screen reader says with a row button on this page, besides its label.
    virtual QString buttonDescription(ButtonOptions) const { return {}; }
    // The buttons that move on from this page: the first of them that the row shows is pressed by
    // Enter when no push button has the focus, and takes the focus when the row changes.
    virtual ButtonOptions forwardButtons() const {
        return ButtonOptions::Next | ButtonOptions::Save | ButtonOptions::TryAgain;
    }
    // The buttons that leave the wizard from this page: Esc presses the first of them that the row
    // shows, in row order.
    virtual ButtonOptions escapeButtons() const { return ButtonOptions::Cancel; }
    // Esc where the row shows none of escapeButtons(): true when the page took it (the calibration
    // page stops its readings).
    virtual bool escapeWithoutRow() { return false; }
    // A line the row shows before its buttons, saying where they went while the page hides them;
    // empty for none.
    virtual QString rowNote() const { return {}; }
    // Whether Next on this page means that the user is ready to connect: a first connection attempt
    // then starts.
    virtual bool connectsOnNext() const { return false; }
    // Whether the page shows the connection: while it is on screen a failed connect waits for the
    // dongle and is tried again by itself, and its text is spoken again once the connection stands.
    virtual bool showsConnection() const { return false; }
    // Whether the page takes the whole width the window gives it; else it keeps a readable width,
    // at the left.
    virtual bool fillsTheWidth() const { return false; }
    // The dongle the user picked on the page, which "Try again" then connects to; none on a page
    // without a choice of dongles.
    virtual std::optional<FoundDongle> chosenDongle() const { return std::nullopt; }
    // The dongle is back after it went away while `reading` ran on this page: a page that runs
    // readings starts them again.
    virtual void resumeReadings(QuorvellaneSwitch::PollingState /*reading*/) {}
};
