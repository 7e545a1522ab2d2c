#pragma once

#include <QString>

// The wizard's pages; their order is the order of WizardPages::all().
enum class wizardState { Welcome = 0, Connect = 1, Mode = 2, Output = 3, Calibration = 4, Summary = 5 };

// Labels of the page list.
class WizardState {
public:
    // The page list's label in the language the wizard speaks (the title the page declares).
    static QString label(wizardState state);
    static int rawValue(wizardState state) { return static_cast<int>(state); }
};
