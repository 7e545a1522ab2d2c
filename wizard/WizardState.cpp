/*
 * Maps each wizard state to the English name of its page.
 */
#include "WizardState.h"

QString WizardState::label(wizardState state) {
    switch (state) {
    case wizardState::Welcome:
        return QStringLiteral("Welcome");
    case wizardState::Connect:
        return QStringLiteral("Connect");
    case wizardState::Mode:
        return QStringLiteral("Mode");
    case wizardState::Output:
        return QStringLiteral("Output");
    case wizardState::Calibration:
        return QStringLiteral("Calibration");
    case wizardState::Summary:
        return QStringLiteral("Summary");
    }
    // Reached only by a value outside the listed states; without a default case, compilers can
    // warn about a state left out.
    return {};
}
