#pragma once

#include <QString>

#include <array>

// The wizard's pages, in the order of the wizard and of the page list.
enum class wizardState { Welcome = 0, Connect = 1, Mode = 2, Output = 3, Calibration = 4, Summary = 5 };

// Labels of the page list, and stepping through the pages.
class WizardState {
public:
    static constexpr std::array<wizardState, 6> all{wizardState::Welcome,     wizardState::Connect,
                                                    wizardState::Mode,        wizardState::Output,
                                                    wizardState::Calibration, wizardState::Summary};

    // The page list's label in the language the wizard speaks; the output page's label is spelt as
    // the product has always spelt it.
    static QString label(wizardState state);
    static int rawValue(wizardState state) { return static_cast<int>(state); }
};
