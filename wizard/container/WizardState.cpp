#include "WizardState.h"

#include <QCoreApplication>

QString WizardState::label(wizardState state) {
    switch (state) {
    case wizardState::Welcome:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Welcome");
    case wizardState::Connect:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Connect");
    case wizardState::Mode:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Mode");
    case wizardState::Output:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Output");
    case wizardState::Calibration:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Calibration");
    case wizardState::Summary:
        //: A page of the wizard, in the list of its pages.
        return QCoreApplication::translate("WizardState", "Summary");
    }
    return {};
}
