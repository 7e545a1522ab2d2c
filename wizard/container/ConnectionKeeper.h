#pragma once

#include "QuorvellaneSwitch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class AccessFixer;
class AlertQueue;
class DongleWatcher;
class MessageAlert;
class QTimer;

// Keeps the wizard connected: runs the connection attempts, and after a failed one waits for the
// dongle (a node that comes, a node whose rights changed, a silent node asked again at the slow
// rescan, a busy one every second) and tries again by itself; notices a dongle pulled out on any
// page and connects again once it is back; asks before another device gets the pages' choices;
// remembers the dongle picked among several; and runs the access set-up. What it finds it says
// in the window's notice and in the message alert; the connect page shows the rest.
class ConnectionKeeper : public QObject {
    Q_OBJECT
public:
    // `programmingRunning`: whether a programming run has the device (no attempt of the wizard's
    // own starts then, and a dongle that goes away is the run's to notice).
    ConnectionKeeper(QuorvellaneSwitch& quorvellane, AlertQueue& alerts, MessageAlert& messages,
                     std::function<bool()> programmingRunning, QObject* parent = nullptr);
    ~ConnectionKeeper() override;

    // The first connection attempt, unless one ran already or is running.
    void connectIfIdle();
    // "Try again": a new attempt, after a failed one; with several dongles to `chosen`, which is
    // then preferred on each reconnect.
    void tryAgainButtonPressed(const std::optional<FoundDongle>& chosen);
    // "Fix access…": runs the access set-up for `node` (see AccessFixer), then connects again.
    void fixAccess(const QString& node);
    // Whether the page on screen shows the connection; only there is a failed connect tried again
    // by itself (a lost dongle is sought on every page).
    void setConnectionShown(bool shown);
    // Whether a failed connect is tried again by itself on every page (hum access needs the
    // connection to hear the hums that drive the wizard), not only where the connection is shown.
    void setKeepTrying(bool keep) { _keepTrying = keep; }
    bool keepsTrying() const { return _keepTrying; }
    // The program is ending: no attempt of its own starts any more, and nothing is watched.
    void shutDownStarted();

    // Where the background attempt hands its result, on the GUI thread. Without a problem the
    // alert shows the fallback text.
    void connectionAttemptEnded(bool ok, const std::optional<Problem>& problem);
    // The connection's dongle went away: the port is closed, the notice says so, and the wizard
    // connects again by itself (keeping the settings shown) once a node comes.
    void dongleLost();
    // A device that is not the one the pages' choices were made with has answered (a programming
    // run found it): the user is asked what to do.
    void otherDeviceFound();
    // Runs `work` once the running attempt has ended (the session talks to one caller at a time);
    // a later call replaces an earlier one.
    void runAfterAttempt(std::function<void()> work);
    // Looks at the connection's line at once (readings that did not start may mean the dongle
    // was pulled out just then): a dead line is a dongle lost, without waiting for the watch. Also
    // done at each watch event and at the slow rescan, for a dongle pulled out and put back at
    // once. Waits while a worker uses the line: the worker finds a dead line as it reads.
    void checkConnectedLine();

    // Whether an attempt started here is still going (until its result has reached the GUI
    // thread).
    bool attemptRunning() const { return _attemptRunning; }
    // After a failed connect: whether the page waits for the dongle, connecting by itself when a
    // node comes (or, for a dongle in use, every second for a while).
    bool waitingForDongle() const { return _waiting; }
    // Whether the dongle of the connection went away and the wizard waits for it to come back.
    bool dongleIsLost() const { return _dongleLost; }
    // Whether the last attempt found several dongles, one of which the user now picks.
    bool choosingDongle() const { return _choosing; }
    // The connect page's text after the last failed attempt (empty before one failed).
    const QString& failureText() const { return _failureText; }
    AccessFixer& accessFixer() const { return *_accessFixer; }

    static QString unpluggedText();
    static QString reconnectedText();
    static QString severalDonglesText();
    static QString otherDeviceText();

signals:
    // An attempt has started: one of the wizard's own (`automatic`), or one the user asked for.
    void attemptStarted(bool automatic);
    // An attempt's result has been taken in (waiting, notices and alerts are settled).
    void attemptEnded(bool ok);
    // Said after each attempt's result, also when the answer stays the same.
    void waitingForDongleChanged(bool waiting);
    // The last attempt found several dongles: the user picks one of the connect page's list.
    void severalDonglesFound();
    void accessFixRunningChanged(bool running);
    // A text for the window's notice, and the end of the one shown (the question it went with is
    // answered).
    void noticeRaised(const QString& text);
    void noticeWithdrawn();
    // The dongle that went away while readings ran is connected again: the page that ran them
    // starts `reading` again.
    void readingsToResume(QuorvellaneSwitch::PollingState reading);

private:
    // An attempt started by the user raises the "Connection Failed" alert when it fails; one
    // started by itself (a node came, a busy dongle tried again) only updates the page.
    // An attempt of the wizard's own (`automatic`) raises no alert; `readSettings` reads the
    // device's stored settings over the pages' choices even after a read.
    void startConnectionAttempt(bool automatic = false, bool readSettings = false);
    // The attempt's work once no reading worker uses the line.
    void launchAttempt(bool keepSettings);
    void watchNodes();
    // Whether a failed connect on the connect page (or on any page, see setKeepTrying) waits for
    // something that a new attempt can find, and no attempt or alert is in the way.
    bool mayTryByItself() const;
    void tryByItself();
    void waitForDongle();
    void startWatch();
    void stopWaitingForDongle();
    // What follows an attempt that failed (by itself or started by the user), or that connected
    // with a warning.
    void takeFailure(bool automatic, const std::optional<Problem>& problem);
    void takeWarning(const std::optional<Problem>& problem);
    void askAboutOtherDevice();
    // Whether the node of the lost dongle is there again.
    bool lostNodeIsBack() const;
    void accessFixFinished(int result, const QString& output);

    QuorvellaneSwitch& _quorvellane;
    AlertQueue& _alerts;
    MessageAlert& _messages;
    std::function<bool()> _programmingRunning;
    DongleWatcher* _watcher = nullptr;
    QTimer* _busyRetry = nullptr; // a dongle in use is tried again every second, for a while
    int _busyRetriesLeft = 0;
    AccessFixer* _accessFixer = nullptr;
    QString _accessNode; // the node of the access set-up running
    std::function<void()> _afterAttempt;
    QString _failureText;
    bool _attemptRunning = false;
    bool _automaticAttempt = false;
    bool _nodesChangedDuringAlert = false;
    bool _waiting = false;    // after a failed connect, waiting for the dongle
    bool _dongleLost = false; // the connection's dongle went away
    // The readings that ran when it went away, started again once it is back.
    QuorvellaneSwitch::PollingState _readingsWhenLost = QuorvellaneSwitch::PollingState::none;
    bool _choosing = false;
    bool _askingAboutOtherDevice = false;
    bool _connectionShown = false;
    bool _keepTrying = false;
    bool _shuttingDown = false;
};
