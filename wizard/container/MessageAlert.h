#pragma once

#include <QObject>
#include <QString>

#include <vector>

class AlertQueue;

// The message alert of the wizard's flows: how a connection attempt, a programming run or the
// access set-up failed (or warned), with one dismiss button, shown through the window's alert
// queue. While one is up the connection keeping holds back the attempts of its own: the user
// reads it first. An alert about not being connected (a failed connect, what to do about access)
// holds nothing back and closes by itself once the wizard is connected.
class MessageAlert : public QObject {
    Q_OBJECT
public:
    explicit MessageAlert(AlertQueue& alerts, QObject* parent = nullptr);

    // Raises the alert with this title and message (behind the alerts already waiting).
    // `command`: a command to copy, on a line of its own in the message (never broken).
    void show(const QString& title, const QString& message, const QString& command = {});
    // The same for an alert about not being connected: see withdrawUntilConnected().
    void showUntilConnected(const QString& title, const QString& message, const QString& command = {});
    // The wizard is connected: the alerts raised with showUntilConnected() that are still up or
    // waiting close as if dismissed (withdrawn() follows when there were any).
    void withdrawUntilConnected();

    // The last alert raised, and whether it is still to be dismissed (false again once any of
    // them is dismissed).
    const QString& alertTitle() const { return _alertTitle; }
    const QString& alertMessage() const { return _alertMessage; }
    bool showingGenericAlert() const { return _showingGenericAlert; }
    // Whether an alert that the user reads before the wizard connects by itself is up or waiting
    // (any but those raised with showUntilConnected()).
    bool holdsBackAttempts() const { return _holding > 0; }
    // Whether one raised with showUntilConnected() is up or waiting.
    bool showingUntilConnected() const { return !_untilConnected.empty(); }

signals:
    void dismissed();
    // Alerts were closed by withdrawUntilConnected().
    void withdrawn();

private:
    void raise(const QString& title, const QString& message, const QString& command, bool untilConnected);

    AlertQueue& _alerts;
    QString _alertTitle;
    QString _alertMessage;
    bool _showingGenericAlert = false;
    int _holding = 0;                  // alerts up or waiting that hold the attempts back
    std::vector<int> _untilConnected; // the queue's numbers of those that close once connected
};
