/*
 * Takes a wizard page's label from the title that page declares.
 */
#include "WizardState.h"

#include "WizardPages.h"

QString WizardState::label(wizardState state) {
    return WizardPages::page(state).title();
}
