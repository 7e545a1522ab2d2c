#pragma once

#include <QObject>
#include <QString>

class AlertQueue;

// The message alert of the wizard's flows: how a connection attempt, a programming run or the
// access set-up failed (or warned), with one dismiss button, shown through the window's alert
// queue. While one is up the connection keeping holds back the attempts of its own: the user
// reads it first.
class MessageAlert : public QObject {
    Q_OBJECT
public:
    explicit MessageAlert(AlertQueue& alerts, QObject* parent = nullptr);

    // Raises the alert with this title and message (behind the alerts already waiting).
    void show(const QString& title, const QString& message);

    // The last alert raised, and whether it is still to be dismissed (false again once any of
    // them is dismissed).
    const QString& alertTitle() const { return _alertTitle; }
    const QString& alertMessage() const { return _alertMessage; }
    bool showingGenericAlert() const { return _showingGenericAlert; }

signals:
    void dismissed();

private:
    AlertQueue& _alerts;
    QString _alertTitle;
    QString _alertMessage;
    bool _showingGenericAlert = false;
};
