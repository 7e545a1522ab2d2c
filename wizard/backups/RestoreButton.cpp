#include "RestoreButton.h"

#include "QuorvellaneSwitch.h"
#include "RestoreFlow.h"

RestoreButton::RestoreButton(QuorvellaneSwitch& quorvellane, RestoreFlow& flow, QWidget* parent)
    : QPushButton(RestoreFlow::buttonText(), parent), _quorvellane(quorvellane) {
    setObjectName(QStringLiteral("restoreEarlier"));
    setAutoDefault(false);
    //: The description of "Restore earlier settings…".
    setAccessibleDescription(tr("Lists the settings this device held before each programming run, to program "
                                "one of them again."));
    connect(this, &QPushButton::clicked, &flow, &RestoreFlow::open);
    connect(&quorvellane, &QuorvellaneSwitch::connectionStateChanged, this, &RestoreButton::refresh);
    refresh();
}

void RestoreButton::refresh() {
    setVisible(_quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected);
}
