#pragma once

#include <QObject>

#include <csignal>
#include <memory>
#include <vector>

class QSocketNotifier;

// Turns termination signals (by default SIGINT and SIGTERM) into a Qt signal on the thread that
// runs the event loop. The handler
// only writes the signal number into a pipe (all a handler may safely do); a QSocketNotifier on
// the pipe's read end hands it to the event loop. Only one instance may exist at a time; its
// destructor puts the previous handlers back.
class SignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit SignalNotifier(std::vector<int> signalNumbers = {SIGINT, SIGTERM}, QObject* parent = nullptr);
    ~SignalNotifier() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> _notifier;
    std::vector<int> _signalNumbers;
};
