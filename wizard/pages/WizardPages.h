#pragma once

#include "ButtonOptions.h"
#include "PageContext.h"
#include "WizardState.h"

#include <QString>

#include <type_traits>
#include <vector>

class QuorvellanePanelView;
class QWidget;

// One page of the wizard as the container knows it, taken from what its class declares: the
// title in the page list (`listTitle`, marked for translation in the context "WizardState"), the
// static button query `buttons(const QuorvellaneSwitch&)`, and a constructor from a PageContext
// (or, for a page that needs nothing else, from the switch alone) and the parent widget.
class WizardPage {
public:
    template <typename Page> static WizardPage of(wizardState state) {
        return WizardPage(state, Page::listTitle, &Page::buttons,
                          [](const PageContext& context, QWidget* parent) -> QuorvellanePanelView* {
                              if constexpr (std::is_constructible_v<Page, const PageContext&, QWidget*>)
                                  return new Page(context, parent);
                              else
                                  return new Page(context.quorvellane, parent);
                          });
    }

    wizardState state() const { return _state; }
    // The page's title in the page list, in the language the wizard speaks.
    QString title() const;
    // The page's buttons for the current state of the switch.
    ButtonOptions buttons(const QuorvellaneSwitch& quorvellane) const { return _buttons(quorvellane); }
    // A new page of this kind, in view state as it starts.
    QuorvellanePanelView* create(const PageContext& context, QWidget* parent) const {
        return _create(context, parent);
    }

private:
    using ButtonQuery = ButtonOptions (*)(const QuorvellaneSwitch&);
    using Factory = QuorvellanePanelView* (*)(const PageContext&, QWidget*);
    WizardPage(wizardState state, const char* title, ButtonQuery buttons, Factory create)
        : _state(state), _title(title), _buttons(buttons), _create(create) {}

    wizardState _state;
    const char* _title;
    ButtonQuery _buttons;
    Factory _create;
};

// The wizard's pages in the order of the wizard and of the page list: the one list the page list,
// Back and Next and the button row follow.
class WizardPages {
public:
    static const std::vector<WizardPage>& all();
    static std::vector<wizardState> states();
    // The page of `state`; every case of wizardState has one.
    static const WizardPage& page(wizardState state);
    // The position of `state` in the list.
    static int indexOf(wizardState state);
    // The page before and after `state`; none at the ends of the list.
    static const WizardPage* before(wizardState state);
    static const WizardPage* after(wizardState state);
};
