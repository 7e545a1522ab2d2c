/*
 * Both kinds of alert go through raise(), which records each one as a count or as a queue number;
 * the callback handed to the queue undoes that record on dismissal.
 */
#include "MessageAlert.h"

#include "AlertQueue.h"

#include <QPointer>

#include <memory>
#include <vector>

MessageAlert::MessageAlert(AlertQueue& alerts, QObject* parent) : QObject(parent), _alerts(alerts) {}

void MessageAlert::show(const QString& title, const QString& message, const QString& command) {
    raise(title, message, command, false);
}

void MessageAlert::showUntilConnected(const QString& title, const QString& message, const QString& command) {
    raise(title, message, command, true);
}

void MessageAlert::raise(const QString& title, const QString& message, const QString& command,
                         bool untilConnected) {
    _alertTitle = title;
    _alertMessage = message;
    _showingGenericAlert = true;
    if (!untilConnected)
        ++_holding;
    QPointer<MessageAlert> self(this);
    // The queue's number is known only when showMessage() returns, after the callback is built, so
    // the two share this int.
    auto id = std::make_shared<int>(0);
    *id = _alerts.showMessage(
        _alertTitle, _alertMessage,
        [self, untilConnected, id] {
            if (!self)
                return;
            // State is settled before dismissed() goes out: with two holding alerts, a slot
            // already finds _holding at 1.
            self->_showingGenericAlert = false;
            if (untilConnected)
                std::erase(self->_untilConnected, *id);
            else
                --self->_holding;
            emit self->dismissed();
        },
        command);
    if (untilConnected)
        _untilConnected.push_back(*id);
}

// Loops over a copy, since a callback erasing from _untilConnected mid-loop would invalidate the
// iterators.
void MessageAlert::withdrawUntilConnected() {
    if (_untilConnected.empty())
        return;
    // Each dismissal takes its own number off the list.
    for (const int id : std::vector<int>(_untilConnected))
        _alerts.withdraw(id);
    emit withdrawn();
}
