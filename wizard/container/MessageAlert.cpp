#include "MessageAlert.h"

#include "AlertQueue.h"

#include <QPointer>

MessageAlert::MessageAlert(AlertQueue& alerts, QObject* parent) : QObject(parent), _alerts(alerts) {}

void MessageAlert::show(const QString& title, const QString& message) {
    _alertTitle = title;
    _alertMessage = message;
    _showingGenericAlert = true;
    QPointer<MessageAlert> self(this);
    _alerts.showMessage(_alertTitle, _alertMessage, [self] {
        if (!self)
            return;
        self->_showingGenericAlert = false;
        emit self->dismissed();
    });
}
