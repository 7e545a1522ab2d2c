/*
 * Holds the wizard's page order in one list and answers the lookups on it. page(), before() and
 * after() all go through indexOf(), so a page's neighbours follow from its place in the list, not
 * from the values of wizardState.
 */
#include "WizardPages.h"

#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "SummaryPanelView.h"
#include "WelcomePanelView.h"

#include <QCoreApplication>
#include <QtGlobal>

const std::vector<WizardPage>& WizardPages::all() {
    // Built on the first call and const from then on, so the references and pointers that the
    // lookups hand out stay valid.
    static const std::vector<WizardPage> pages{
        WizardPage::of<WelcomePanelView>(wizardState::Welcome),
        WizardPage::of<ConnectPanelView>(wizardState::Connect),
        WizardPage::of<ModePanelView>(wizardState::Mode),
        WizardPage::of<OutputPanelView>(wizardState::Output),
        WizardPage::of<CalibrationPanelView>(wizardState::Calibration),
        WizardPage::of<SummaryPanelView>(wizardState::Summary),
    };
    return pages;
}

QString WizardPage::title() const {
    // Translated on each call; the context must match the one that marks each listTitle.
    return QCoreApplication::translate("WizardState", _title);
}

std::vector<wizardState> WizardPages::states() {
    std::vector<wizardState> states;
    for (const WizardPage& page : all())
        states.push_back(page.state());
    return states;
}

int WizardPages::indexOf(wizardState state) {
    const std::vector<WizardPage>& pages = all();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].state() == state)
            return static_cast<int>(i);
    // qFatal ends the program, so callers need no not-found case.
    qFatal("wizardState %d has no page in WizardPages::all()", WizardState::rawValue(state));
}

const WizardPage& WizardPages::page(wizardState state) {
    return all()[static_cast<size_t>(indexOf(state))];
}

const WizardPage* WizardPages::before(wizardState state) {
    const int i = indexOf(state);
    return i > 0 ? &all()[static_cast<size_t>(i - 1)] : nullptr;
}

const WizardPage* WizardPages::after(wizardState state) {
    // Summary, at index 5, gives 6, which is not below the size 6: nullptr.
    const size_t i = static_cast<size_t>(indexOf(state)) + 1;
    return i < all().size() ? &all()[i] : nullptr;
}
