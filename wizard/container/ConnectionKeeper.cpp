#include "ConnectionKeeper.h"

#include "AccessFixer.h"
#include "AlertQueue.h"
#include "ConnectPanelView.h"
#include "DiagnosticLog.h"
#include "DongleWatcher.h"
#include "MessageAlert.h"
#include "ProblemTexts.h"
#include "WizardWaits.h"

#include <QPointer>
#include <QTimer>

#include <utility>

#include <sys/stat.h>

using PollingState = QuorvellaneSwitch::PollingState;

ConnectionKeeper::ConnectionKeeper(QuorvellaneSwitch& quorvellane, AlertQueue& alerts, MessageAlert& messages,
                                   std::function<bool()> programmingRunning, QObject* parent)
    : QObject(parent), _quorvellane(quorvellane), _alerts(alerts), _messages(messages),
      _programmingRunning(std::move(programmingRunning)) {
    // With several dongles the user picks one on the connect page.
    _quorvellane.setRefuseSeveralDongles(true);
    _accessFixer = new AccessFixer(this);
    connect(_accessFixer, &AccessFixer::finished, this,
            [this](AccessFixer::Result result, const QString& output) {
                accessFixFinished(static_cast<int>(result), output);
            });
    watchNodes();
    // A dongle plugged in while the alert was up is tried once the user has read it.
    connect(&_messages, &MessageAlert::dismissed, this, [this] {
        if (std::exchange(_nodesChangedDuringAlert, false))
            tryByItself();
    });
    // Readings stop by themselves when the dongle goes away; the user learns why at once instead
    // of watching a reading that no longer changes.
    connect(&_quorvellane, &QuorvellaneSwitch::connectionLost, this, [this] {
        DiagnosticLog::line("Lost the connection while polling.");
        dongleLost();
    });
}

ConnectionKeeper::~ConnectionKeeper() = default;

// After a failed connect the page waits for the dongle: a node that comes, a node whose rights
// changed, a silent node asked again at the slow rescan, a busy one every second.
void ConnectionKeeper::watchNodes() {
    _watcher = new DongleWatcher(this);
    connect(_watcher, &DongleWatcher::nodesChanged, this, [this] {
        checkConnectedLine();
        // An alert about not being connected holds nothing back: it closes once connected.
        if (_messages.holdsBackAttempts() && !_dongleLost)
            _nodesChangedDuringAlert = true;
        else
            tryByItself();
    });
    connect(_watcher, &DongleWatcher::nodeGone, this, [this](const std::string& path) {
        _quorvellane.forgetNode(path);
        // A polling worker notices by itself (and says so); a write in progress fails and says so.
        if (path == _quorvellane.connectedPath() && !_quorvellane.bgIsProcessing() &&
            !_programmingRunning() &&
            _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected)
            dongleLost();
    });
    connect(_watcher, &DongleWatcher::rescanned, this, [this] {
        checkConnectedLine();
        // A dongle put back before its loss was noticed (a worker that used the line found it)
        // brought no event of its own after the loss.
        if (_quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::silentDongle ||
            (_dongleLost && lostNodeIsBack()))
            tryByItself();
    });
    _busyRetry = new QTimer(this);
    _busyRetry->setInterval(1000);
    connect(_busyRetry, &QTimer::timeout, this, [this] {
        if (--_busyRetriesLeft <= 0)
            _busyRetry->stop();
        if (_quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::busy)
            tryByItself();
    });
}

void ConnectionKeeper::connectIfIdle() {
    if (_quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::idle && !_attemptRunning)
        startConnectionAttempt();
}

void ConnectionKeeper::startConnectionAttempt(bool automatic, bool readSettings) {
    _attemptRunning = true;
    _automaticAttempt = automatic;
    emit attemptStarted(automatic);
    // Once the device's settings were read in this run, the pages hold the user's choices: a new
    // attempt connects again without reading the stored settings over them.
    const bool keepSettings = _quorvellane.isValid() && !readSettings;
    // Readings in the background (hum access) may still use the line: they end first, since the
    // port is closed and opened again under them.
    if (_quorvellane.pollingState() != PollingState::none || _quorvellane.bgIsProcessing()) {
        DiagnosticLog::line("Connecting once the readings have stopped.");
        WizardWaits::stopPolling(_quorvellane, this, [this, keepSettings] { launchAttempt(keepSettings); });
        return;
    }
    launchAttempt(keepSettings);
}

void ConnectionKeeper::launchAttempt(bool keepSettings) {
    // A failed attempt may leave the port open (the device answered, then failed a later step):
    // every attempt starts from a closed port.
    if (_quorvellane.hasSerialPort())
        _quorvellane.disconnect(false);
    QPointer<ConnectionKeeper> self(this);
    QuorvellaneSwitch* q = &_quorvellane;
    q->runInBackground([self, q, keepSettings] {
        const bool ok = keepSettings ? q->reconnect() : q->connect();
        // lastProblem belongs to this task's thread until it is handed over with the result.
        const std::optional<Problem> problem = q->lastProblem();
        q->mainQueue().post([self, ok, problem] {
            if (self)
                self->connectionAttemptEnded(ok, problem);
        });
    });
}

void ConnectionKeeper::connectionAttemptEnded(bool ok, const std::optional<Problem>& problem) {
    _attemptRunning = false;
    // A Save pressed while the attempt ran goes on now (asking first if this is another device).
    if (std::function<void()> work = std::exchange(_afterAttempt, nullptr))
        QTimer::singleShot(0, this, std::move(work));
    const bool automatic = std::exchange(_automaticAttempt, false);
    using Kind = DeviceSession::ConnectProblem::Kind;
    _choosing = !ok && _quorvellane.connectProblem().kind == Kind::severalDongles;
    if (ok) {
        stopWaitingForDongle();
        // What the alerts said about not being connected is over.
        _messages.withdrawUntilConnected();
        // The watch stays on, so that a dongle pulled out is noticed on every page.
        if (!_watcher->isRunning() && !_shuttingDown)
            startWatch();
        const bool wasLost = std::exchange(_dongleLost, false);
        if (_quorvellane.connectedToOtherDevice()) {
            askAboutOtherDevice();
        } else if (wasLost) {
            DiagnosticLog::line("The dongle is back; connected again.");
            emit noticeRaised(reconnectedText());
            const PollingState reading = std::exchange(_readingsWhenLost, PollingState::none);
            if (reading != PollingState::none)
                emit readingsToResume(reading);
        }
        _readingsWhenLost = PollingState::none;
    } else if (_quorvellane.connectProblem().kind != DeviceSession::ConnectProblem::Kind::none) {
        waitForDongle();
    }
    // Read out with the button that the focus goes to (once an alert is dismissed).
    if (!ok)
        _failureText = ConnectPanelView::failureText(problem, waitingForDongle());
    emit attemptEnded(ok);
    if (ok)
        takeWarning(problem);
    else
        takeFailure(automatic, problem);
}

void ConnectionKeeper::takeFailure(bool automatic, const std::optional<Problem>& problem) {
    if (_choosing) {
        // Not a failure: the user picks one from the page's list (another page says where).
        DiagnosticLog::line("Several dongles found; the user chooses.");
        if (_dongleLost)
            emit noticeRaised(severalDonglesText());
        // The keyboard starts on the list (arrow keys pick, Enter connects).
        emit severalDonglesFound();
    } else if (automatic && _dongleLost) {
        DiagnosticLog::line("Could not connect again yet; waiting for the dongle.");
    } else if (automatic) {
        DiagnosticLog::line("Could not connect; waiting for the dongle.");
    } else {
        _messages.showUntilConnected(tr("Connection Failed"),
                                     problem ? ProblemTexts::shown(*problem) : tr("(Unknown Error)"));
        DiagnosticLog::line("Could not connect.");
    }
}

void ConnectionKeeper::takeWarning(const std::optional<Problem>& problem) {
    if (!problem)
        return;
    //: The title of an alert after connecting with warnings.
    _messages.show(tr("Warning"), ProblemTexts::shown(*problem));
    DiagnosticLog::line("Connected, with warnings.");
}

void ConnectionKeeper::runAfterAttempt(std::function<void()> work) {
    _afterAttempt = std::move(work);
}

void ConnectionKeeper::tryAgainButtonPressed(const std::optional<FoundDongle>& chosen) {
    if (_attemptRunning)
        return;
    DiagnosticLog::line("Try again pressed");
    // With several dongles, the one picked in the page's list (and then on each reconnect).
    if (chosen) {
        DiagnosticLog::line("Chosen dongle: " + chosen->path);
        _quorvellane.setPreferredDongle(chosen);
    }
    startConnectionAttempt();
}

void ConnectionKeeper::fixAccess(const QString& node) {
    if (_accessFixer->isRunning() || _shuttingDown)
        return;
    DiagnosticLog::line("Fix access pressed");
    _accessNode = node;
    emit accessFixRunningChanged(true);
    _accessFixer->fix(node);
}

void ConnectionKeeper::accessFixFinished(int resultCode, const QString& output) {
    const auto result = static_cast<AccessFixer::Result>(resultCode);
    emit accessFixRunningChanged(false);
    const QString command = _accessFixer->terminalCommand(_accessNode);
    switch (result) {
    case AccessFixer::Result::fixed:
        DiagnosticLog::line("Access set up; connecting again.");
        if (!_attemptRunning && !_shuttingDown)
            startConnectionAttempt();
        return;
    case AccessFixer::Result::needsTerminal: {
        //: %1 is a command to type into a terminal (shown as it is, on a line of its own).
        const QString advice =
            tr("The administrator's password could not be asked for here. Open a terminal, "
               "type this command and enter the password when asked:\n\n%1\n\nThen press "
               "\"Try again\".")
                .arg(command);
        _messages.showUntilConnected(tr("Fix Access in a Terminal"), advice, command);
        return;
    }
    case AccessFixer::Result::failed: {
        // What the command printed is the command-line program's own output, shown as it is.
        const QString why = output.trimmed().isEmpty() ? tr("The access set-up failed.") : output.trimmed();
        //: %1 is why the access set-up failed (the set-up program's own words), %2 a command to type
        //: into a terminal (shown as it is, on a line of its own).
        const QString advice = tr("%1\n\nYou can also run it in a terminal:\n%2").arg(why, command);
        _messages.showUntilConnected(tr("Could Not Fix Access"), advice, command);
        return;
    }
    }
}

void ConnectionKeeper::setConnectionShown(bool shown) {
    _connectionShown = shown;
}

bool ConnectionKeeper::mayTryByItself() const {
    if (_shuttingDown || _attemptRunning || _programmingRunning() || _quorvellane.bgIsProcessing())
        return false;
    if (_dongleLost)
        return true;
    return (_connectionShown || _keepTrying) && !_messages.holdsBackAttempts() &&
           _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::error &&
           _quorvellane.connectProblem().kind != DeviceSession::ConnectProblem::Kind::none;
}

QString ConnectionKeeper::unpluggedText() {
    return tr("The dongle was unplugged. Plug it in again to carry on — your choices are kept.");
}

QString ConnectionKeeper::reconnectedText() {
    return tr("The dongle is connected again. Your choices are kept.");
}

QString ConnectionKeeper::severalDonglesText() {
    return tr("Several dongles are plugged in. Go back to the Connect page to choose one — your choices are "
              "kept.");
}

QString ConnectionKeeper::otherDeviceText() {
    return tr("Another Quorvellane is connected. Your choices are kept until you say otherwise.");
}

void ConnectionKeeper::otherDeviceFound() {
    _dongleLost = false;
    askAboutOtherDevice();
}

// A device that is not the one the pages' choices were made with never receives them without the
// user's word: keep them for it (Save writes them), or read the settings it stores.
void ConnectionKeeper::askAboutOtherDevice() {
    if (std::exchange(_askingAboutOtherDevice, true))
        return;
    const std::optional<FoundDongle> now = _quorvellane.connectedDongle();
    DiagnosticLog::line("Another device is connected; asking whether to keep the choices.");
    emit noticeRaised(otherDeviceText());
    QPointer<ConnectionKeeper> self(this);
    // The buttons' words say what each answer does: "Read Its Settings" and "Keep My Choices".
    QString question;
    if (now) {
        //: %1 is the dongle's node, e.g. /dev/ttyACM0. "Save" is the button that programs the device.
        question =
            tr("The Quorvellane connected at %1 is not the one connected before.\n\nKeep the choices on "
               "these pages for it (Save writes them to it), or read the settings this Quorvellane "
               "stores instead (the choices on these pages are replaced)?")
                .arg(QString::fromLocal8Bit(now->path));
    } else {
        //: "Save" is the button that programs the device.
        question =
            tr("The Quorvellane connected at this computer is not the one connected before.\n\nKeep the "
               "choices on these pages for it (Save writes them to it), or read the settings this "
               "Quorvellane stores instead (the choices on these pages are replaced)?");
    }
    _alerts.ask(
        tr("Another Quorvellane"), question,
        [self] {
            if (!self)
                return;
            DiagnosticLog::line("Reading the settings the other device stores.");
            self->startConnectionAttempt(false, true);
        },
        false,
        [self] {
            if (!self)
                return;
            self->_askingAboutOtherDevice = false;
            // Either answer settles it: the choices are kept for this device, or its own
            // settings are about to be read over them.
            self->_quorvellane.keepSettingsForThisDevice();
            emit self->noticeWithdrawn();
        },
        //: A button: reads the settings the other device stores (replacing the choices on the pages).
        tr("Read Its Settings"),
        //: A button: keeps the choices on the pages for the other device.
        tr("Keep My Choices"),
        // Scanning starts at reading its settings: that programs nothing.
        true);
}

void ConnectionKeeper::dongleLost() {
    if (_dongleLost)
        return;
    _dongleLost = true;
    // A polling worker that found the line gone says so before its readings end.
    // Background readings are not a page's: whoever began them starts them again.
    _readingsWhenLost = _quorvellane.backgroundClarityReadings() ? PollingState::none : _quorvellane.pollingState();
    DiagnosticLog::line("The dongle went away; waiting for it to come back.");
    // The line is gone: its port is closed now (a polling worker that reported this no longer
    // uses it), so that programming and a new connection start from a closed port.
    if (_quorvellane.hasSerialPort() && (!_quorvellane.bgIsProcessing() || _quorvellane.hasLostConnection()))
        _quorvellane.disconnect(false);
    emit noticeRaised(unpluggedText());
    if (!_watcher->isRunning() && !_shuttingDown)
        startWatch();
}

void ConnectionKeeper::checkConnectedLine() {
    // While a worker uses the line (readings, programming, an attempt) the look waits: the worker
    // finds a dead line as it reads, or the next event or the rescan looks again.
    if (_dongleLost || _shuttingDown || _attemptRunning || _programmingRunning() || _quorvellane.bgIsProcessing() ||
        _quorvellane.connectionState() != QuorvellaneSwitch::ConnectionStatus::connected)
        return;
    if (!_quorvellane.lineIsDead())
        return;
    DiagnosticLog::line("The dongle's line is dead although its node is there.");
    dongleLost();
}

bool ConnectionKeeper::lostNodeIsBack() const {
    const std::optional<FoundDongle> lost = _quorvellane.connectedDongle();
    struct stat node {};
    return lost && ::stat(lost->path.c_str(), &node) == 0;
}

void ConnectionKeeper::tryByItself() {
    if (!mayTryByItself())
        return;
    DiagnosticLog::line("Trying to connect again by itself.");
    startConnectionAttempt(true);
}

// The watch covers the directory that discovery walks, or for a named node the directory that
// holds it, with the node's own name as the prefix.
void ConnectionKeeper::startWatch() {
    if (const std::optional<std::string> port = _quorvellane.onlyPort()) {
        const size_t slash = port->rfind('/');
        const std::string directory = slash == std::string::npos ? "." : port->substr(0, slash + 1);
        _watcher->start(directory, port->substr(slash == std::string::npos ? 0 : slash + 1));
    } else {
        _watcher->start(_quorvellane.discoveryDirectory(), _quorvellane.discoveryPrefix());
    }
}

void ConnectionKeeper::waitForDongle() {
    using Kind = DeviceSession::ConnectProblem::Kind;
    if (_shuttingDown)
        return;
    _waiting = true;
    if (!_watcher->isRunning())
        startWatch();
    // Another program (a modem manager checks new nodes for up to about 15 s) may let go soon.
    if (_quorvellane.connectProblem().kind == Kind::busy && !_busyRetry->isActive()) {
        _busyRetriesLeft = 15;
        _busyRetry->start();
    }
    emit waitingForDongleChanged(true);
}

void ConnectionKeeper::stopWaitingForDongle() {
    _waiting = false;
    _busyRetry->stop();
    _nodesChangedDuringAlert = false;
    emit waitingForDongleChanged(false);
}

void ConnectionKeeper::shutDownStarted() {
    // No attempt of its own may start while the program closes the port and ends.
    _shuttingDown = true;
    _watcher->stop();
    _busyRetry->stop();
    // An access set-up still running is not waited for (as root it may not even be stopped).
    _accessFixer->letGo();
}
