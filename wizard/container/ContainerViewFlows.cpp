// The container's flows that run beyond one page: the connection attempt, programming the device,
// the settings file, and quitting; each reports its outcome in the alerts.
#include "ContainerView.h"

#include "ConnectPanelView.h"

#include "AccessFixer.h"
#include "AlertQueue.h"
#include "DiagnosticLog.h"
#include "DialogFileChooser.h"
#include "DongleWatcher.h"
#include "FileChooser.h"
#include "NoticeLabel.h"
#include "ProblemTexts.h"
#include "WizardWaits.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <QUrl>
#include <utility>

#include <chrono>
#include <thread>

namespace {
void logPollingStop(const QuorvellaneSwitch& q) {
    DiagnosticLog::line(std::string("Setting polling state from ") +
                        QuorvellaneSwitch::name(q.pollingState()) + " to none");
}
} // namespace

void ContainerView::startConnectionAttempt(bool automatic, bool readSettings) {
    // A failed attempt may leave the port open (the device answered, then failed a later step):
    // every attempt starts from a closed port.
    if (_quorvellane.hasSerialPort())
        _quorvellane.disconnect(false);
    _connectionAttemptRunning = true;
    _automaticAttempt = automatic;
    ++_connectionAttempts;
    QPointer<ContainerView> self(this);
    QuorvellaneSwitch* q = &_quorvellane;
    // Once the device's settings were read in this run, the pages hold the user's choices: a new
    // attempt connects again without reading the stored settings over them.
    const bool keepSettings = q->isValid() && !readSettings;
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

void ContainerView::connectionAttemptEnded(bool ok, const std::optional<Problem>& problem) {
    _connectionAttemptRunning = false;
    // A Save pressed while the attempt ran goes on now (asking first if this is another device).
    if (std::exchange(_saveWhenAttemptEnds, false))
        QTimer::singleShot(0, this, &ContainerView::saveButtonPressed);
    const bool automatic = std::exchange(_automaticAttempt, false);
    using Kind = DeviceSession::ConnectProblem::Kind;
    const bool choosing = !ok && _quorvellane.connectProblem().kind == Kind::severalDongles;
    //: The button that connects to the dongle chosen in the list of dongles found.
    button(ButtonOptions::TryAgain)
        ->setText(choosing ? tr("Connect") : ButtonOptions::label(ButtonOptions::TryAgain));
    if (ok) {
        stopWaitingForDongle();
        // The watch stays on, so that a dongle pulled out is noticed on every page.
        if (!_watcher->isRunning() && !_shuttingDown)
            startWatch();
        const bool wasLost = std::exchange(_dongleLost, false);
        if (_quorvellane.connectedToOtherDevice()) {
            askAboutOtherDevice();
        } else if (wasLost) {
            DiagnosticLog::line("The dongle is back; connected again.");
            showNotice(reconnectedText());
        }
    } else if (_quorvellane.connectProblem().kind != DeviceSession::ConnectProblem::Kind::none) {
        waitForDongle();
    }
    // Read out with the button that the focus goes to (once an alert is dismissed).
    if (!ok)
        button(ButtonOptions::TryAgain)
            ->setAccessibleDescription(ConnectPanelView::failureText(problem, waitingForDongle()));
    if (choosing) {
        // Not a failure: the user picks one from the page's list (another page says where).
        DiagnosticLog::line("Several dongles found; the user chooses.");
        if (_dongleLost)
            showNotice(severalDonglesText());
        // The keyboard starts on the list (arrow keys pick, Enter connects).
        if (auto* page = dynamic_cast<ConnectPanelView*>(_panel);
            page && _currentState == wizardState::Connect && page->dongleList()->isVisible())
            page->dongleList()->setFocus(Qt::OtherFocusReason);
    } else if (!ok && automatic && _dongleLost) {
        DiagnosticLog::line("Could not connect again yet; waiting for the dongle.");
    } else if (!ok && automatic) {
        DiagnosticLog::line("Could not connect; waiting for the dongle.");
    } else if (!ok) {
        showGenericAlert(tr("Connection Failed"),
                         problem ? ProblemTexts::shown(*problem) : tr("(Unknown Error)"));
        DiagnosticLog::line("Could not connect.");
    } else if (problem) {
        //: The title of an alert after connecting with warnings.
        showGenericAlert(tr("Warning"), ProblemTexts::shown(*problem));
        DiagnosticLog::line("Connected, with warnings.");
    }
}

void ContainerView::fixAccess(const QString& node) {
    if (_accessFixer->isRunning() || _shuttingDown)
        return;
    DiagnosticLog::line("Fix access pressed");
    _accessNode = node;
    if (auto* page = dynamic_cast<ConnectPanelView*>(_panel))
        page->fixAccessButton()->setEnabled(false);
    _accessFixer->fix(node);
}

void ContainerView::accessFixFinished(int resultCode, const QString& output) {
    const auto result = static_cast<AccessFixer::Result>(resultCode);
    if (auto* page = dynamic_cast<ConnectPanelView*>(_panel))
        page->fixAccessButton()->setEnabled(true);
    const QString command = _accessFixer->sudoCommand(_accessNode);
    switch (result) {
    case AccessFixer::Result::fixed:
        DiagnosticLog::line("Access set up; connecting again.");
        if (!_connectionAttemptRunning && !_shuttingDown)
            startConnectionAttempt();
        return;
    case AccessFixer::Result::needsTerminal: {
        //: %1 is a command to type into a terminal (shown as it is, on a line of its own).
        const QString advice =
            tr("The administrator's password could not be asked for here. Open a terminal, "
               "type this command and enter the password when asked:\n\n%1\n\nThen press "
               "\"Try again\".")
                .arg(command);
        showGenericAlert(tr("Fix Access in a Terminal"), advice);
        return;
    }
    case AccessFixer::Result::failed: {
        // What the command printed is the command-line program's own output, shown as it is.
        const QString why = output.trimmed().isEmpty() ? tr("The access set-up failed.") : output.trimmed();
        //: %1 is why the access set-up failed (the set-up program's own words), %2 a command to type
        //: into a terminal (shown as it is, on a line of its own).
        const QString advice = tr("%1\n\nYou can also run it in a terminal:\n%2").arg(why, command);
        showGenericAlert(tr("Could Not Fix Access"), advice);
        return;
    }
    }
}

void ContainerView::showGenericAlert(const QString& title, const QString& message) {
    _alertTitle = title;
    _alertMessage = message;
    _showingGenericAlert = true;
    QPointer<ContainerView> self(this);
    _alerts->showMessage(_alertTitle, _alertMessage, [self] {
        if (self)
            self->genericAlertDismissed();
    });
}

void ContainerView::genericAlertDismissed() {
    _showingGenericAlert = false;
    // A dongle plugged in while the alert was up is tried once the user has read it.
    if (std::exchange(_nodesChangedDuringAlert, false))
        tryByItself();
}

bool ContainerView::mayTryByItself() const {
    if (_shuttingDown || _connectionAttemptRunning || _programmingRunning || _quorvellane.bgIsProcessing())
        return false;
    if (_dongleLost)
        return true;
    return _currentState == wizardState::Connect && !_showingGenericAlert &&
           _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::error &&
           _quorvellane.connectProblem().kind != DeviceSession::ConnectProblem::Kind::none;
}

QString ContainerView::unpluggedText() {
    return tr("The dongle was unplugged. Plug it in again to carry on — your choices are kept.");
}

QString ContainerView::reconnectedText() {
    return tr("The dongle is connected again. Your choices are kept.");
}

QString ContainerView::severalDonglesText() {
    return tr("Several dongles are plugged in. Go back to the Connect page to choose one — your choices are "
              "kept.");
}

QString ContainerView::otherDeviceText() {
    return tr("Another Quorvellane is connected. Your choices are kept until you say otherwise.");
}

// A device that is not the one the pages' choices were made with never receives them without the
// user's word: keep them for it (Save writes them), or read the settings it stores.
void ContainerView::askAboutOtherDevice() {
    if (std::exchange(_askingAboutOtherDevice, true))
        return;
    const std::optional<FoundDongle> now = _quorvellane.connectedDongle();
    DiagnosticLog::line("Another device is connected; asking whether to keep the choices.");
    showNotice(otherDeviceText());
    QPointer<ContainerView> self(this);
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
    _alerts->ask(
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
            self->_notice->hide();
        },
        //: A button: reads the settings the other device stores (replacing the choices on the pages).
        tr("Read Its Settings"),
        //: A button: keeps the choices on the pages for the other device.
        tr("Keep My Choices"));
}

QString ContainerView::loadedText(const QString& file) {
    //: %1 is the settings file's path. "Save" is the button that programs the device.
    return tr("Settings loaded from %1. They are written to the Quorvellane when you press Save.")
        .arg(QDir::toNativeSeparators(file));
}

QString ContainerView::savedText(const QString& file) {
    //: %1 is the settings file's path.
    return tr("Settings saved to %1.").arg(QDir::toNativeSeparators(file));
}

void ContainerView::showNotice(const QString& text) {
    // Said by a screen reader without taking the focus away from what the user is doing.
    _notice->announce(text);
}

QLabel* ContainerView::notice() const {
    return _notice;
}

void ContainerView::dongleLost() {
    if (_dongleLost)
        return;
    _dongleLost = true;
    DiagnosticLog::line("The dongle went away; waiting for it to come back.");
    // The line is gone: its port is closed now (a polling worker that reported this no longer
    // uses it), so that programming and a new connection start from a closed port.
    if (_quorvellane.hasSerialPort() && (!_quorvellane.bgIsProcessing() || _quorvellane.hasLostConnection()))
        _quorvellane.disconnect(false);
    showNotice(unpluggedText());
    if (!_watcher->isRunning() && !_shuttingDown)
        startWatch();
}

void ContainerView::tryByItself() {
    if (!mayTryByItself())
        return;
    DiagnosticLog::line("Trying to connect again by itself.");
    startConnectionAttempt(true);
}

// The watch covers the directory that discovery walks, or for a named node the directory that
// holds it, with the node's own name as the prefix.
void ContainerView::startWatch() {
    if (const std::optional<std::string> port = _quorvellane.onlyPort()) {
        const size_t slash = port->rfind('/');
        const std::string directory = slash == std::string::npos ? "." : port->substr(0, slash + 1);
        _watcher->start(directory, port->substr(slash == std::string::npos ? 0 : slash + 1));
    } else {
        _watcher->start(_quorvellane.discoveryDirectory(), _quorvellane.discoveryPrefix());
    }
}

void ContainerView::waitForDongle() {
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
    if (auto* page = dynamic_cast<ConnectPanelView*>(_panel))
        page->setWaitingForDongle(true);
}

void ContainerView::stopWaitingForDongle() {
    _waiting = false;
    _busyRetry->stop();
    _nodesChangedDuringAlert = false;
    if (auto* page = dynamic_cast<ConnectPanelView*>(_panel))
        page->setWaitingForDongle(false);
}

bool ContainerView::waitingForDongle() const {
    return _waiting;
}

void ContainerView::cancelButtonPressed() {
    DiagnosticLog::line("Cancel pressed");
    // The warning that nothing was written would be false once the device stores what the pages
    // show: then nothing can be lost, and the program ends without asking.
    if (_quorvellane.deviceHoldsSettings()) {
        emit terminateRequested();
        return;
    }
    _showingClosingAlert = true;
    _alerts->ask(
        tr("Close Program?"),
        tr("No changes have been written to the device;\nany updates will be lost.\n\nAre you sure you want "
           "to quit?"),
        [this] { emit terminateRequested(); }, false, [this] { _showingClosingAlert = false; });
}

void ContainerView::tryAgainButtonPressed() {
    if (_connectionAttemptRunning)
        return;
    DiagnosticLog::line("Try again pressed");
    // With several dongles, the one picked in the page's list (and then on each reconnect).
    if (auto* page = dynamic_cast<ConnectPanelView*>(_panel); page && _currentState == wizardState::Connect)
        if (const std::optional<FoundDongle> chosen = page->chosenDongle()) {
            DiagnosticLog::line("Chosen dongle: " + chosen->path);
            _quorvellane.setPreferredDongle(chosen);
        }
    startConnectionAttempt();
}

void ContainerView::closeButtonPressed() {
    if (!_canCloseWithoutPrompting)
        return;
    logPollingStop(_quorvellane);
    QPointer<ContainerView> self(this);
    WizardWaits::stopPolling(_quorvellane, this, [self] {
        if (self)
            emit self->terminateRequested();
    });
}

void ContainerView::saveClicked() {
    // The row shows Save until the run's first step reaches the GUI thread; a second press in
    // that moment must not ask again (see saveButtonPressed).
    if (_programmingRunning)
        return;
    DiagnosticLog::line("Save pressed");
    _showingSaveAlert = true;
    _alerts->ask(
        tr("Save Settings?"), tr("Would you like to program your device with these settings?"),
        [this] { saveButtonPressed(); }, true, [this] { _showingSaveAlert = false; });
}

void ContainerView::saveButtonPressed() {
    // One programming run at a time: the state reads writing only once the run's first step has
    // reached the GUI thread, so until then a second run would pass the connected check and
    // talk to the port alongside the first.
    if (_programmingRunning)
        return;
    // A connection attempt of the wizard's own may be running (the dongle just came back): the
    // session talks to one caller at a time, so the run starts once the attempt has ended.
    if (_connectionAttemptRunning) {
        DiagnosticLog::line("Saving once the connection attempt has ended.");
        _saveWhenAttemptEnds = true;
        return;
    }
    DiagnosticLog::line("dispatching background save");
    _programmingRunning = true;
    QPointer<ContainerView> self(this);
    QuorvellaneSwitch* q = &_quorvellane;
    // After a failed run (or a lost connection) the dongle is found and opened again first, keeping
    // the settings shown: the device may answer again by now.
    const bool reconnectFirst = q->connectionState() != QuorvellaneSwitch::ConnectionStatus::connected;
    q->runInBackground([self, q, reconnectFirst] {
        // A calibration worker told to stop may still be finishing its last exchange (up to a read
        // time-out and the closing request): the port is not shared, so programming waits for it
        // here, on the task's own thread, while the GUI thread stays free.
        while (q->bgIsProcessing())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DiagnosticLog::line("Starting save");
        const bool reconnected = !reconnectFirst || q->reconnect();
        if (reconnected && q->connectedToOtherDevice()) {
            DiagnosticLog::line("Not programming another device without asking.");
            q->mainQueue().post([self] {
                if (!self)
                    return;
                self->_programmingRunning = false;
                self->_dongleLost = false;
                self->askAboutOtherDevice();
            });
            return;
        }
        const bool ok = reconnected && q->commitSettingsToDevice();
        DiagnosticLog::line(ok ? "Save done. pass." : "Save done. Fail.");
        if (!ok) {
            const std::optional<Problem> problem = q->lastProblem();
            q->mainQueue().post([self, problem] {
                if (self)
                    self->programmingFailed(problem);
            });
        } else {
            q->mainQueue().post([self, q] {
                if (self)
                    self->_xmlSaveBody =
                        tr("Congratulations! Your Quorvellane has been successfully programmed.\n\nYour "
                           "configuration can be saved to disk to save time next time.\n\nWould you like to "
                           "save these settings to a file?");
                q->setJustSaved(true);
            });
            DiagnosticLog::line("All done!");
        }
        // Posted after the result, so the question always shows the text set just before it.
        q->mainQueue().post([self] {
            if (self)
                self->programmingEnded();
        });
    });
    DiagnosticLog::line("background save dispatched");
}

void ContainerView::programmingFailed(const std::optional<Problem>& problem) {
    // The device layer's own words name a command-line option; here the choice is on a page.
    // Kept: "(Unknwon Error)" is the spelling this alert has always shown.
    const QString why =
        _quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::severalDongles
            ? severalDonglesText()
            : (problem ? ProblemTexts::shown(*problem) : tr("(Unknwon Error)"));
    _xmlSaveBody =
        tr("There was an error writing your configuration to the device.\n\nYour configuration can "
           "be saved to disk in order to try again.\n\nWould you like to save these settings to a "
           "file?");
    //: %1 is why programming the device failed. "Save" is the button that programs the device.
    const QString advice =
        tr("%1\n\nCheck that the Quorvellane is switched on, in configuration mode and close "
           "to its dongle, then press Save again.")
            .arg(why);
    showGenericAlert(tr("Save Failed"), advice);
    DiagnosticLog::line("Could not save.");
    // Pulled out while it was being programmed: the wizard waits for it as on any other page.
    if (_quorvellane.isValid() && _quorvellane.lineGone())
        dongleLost();
}

void ContainerView::programmingEnded() {
    _programmingRunning = false;
    _showingXMLSaveAlert = true;
    _alerts->ask(
        tr("Write Configuration File?"), _xmlSaveBody, [this] { saveXMLButtonPressed(); }, true,
        [this] {
            _showingXMLSaveAlert = false;
            // What is left to do once the device is programmed is to close: the focus goes there
            // (Back would lead away from the finished page).
            if (_quorvellane.justSaved() && _shownButtons.contains(ButtonOptions::Close))
                button(ButtonOptions::Close)->setFocus(Qt::OtherFocusReason);
        });
}

void ContainerView::saveXMLButtonPressed() {
    QPointer<ContainerView> self(this);
    _files->chooseFileToSave(
        window(), DialogFileChooser::suggestedSavePath(), [self](std::optional<QString> filename) {
            if (!self || !filename || filename->isEmpty())
                return;
            DiagnosticLog::line("URL: " + QUrl::fromLocalFile(*filename).toString().toStdString());
            if (self->_quorvellane.writeXML(*filename)) {
                DialogFileChooser::rememberFolderOf(*filename);
                self->showNotice(savedText(*filename));
            } else {
                // A file the user believes saved but that is not there would be found missing only
                // when it is needed; say so now.
                //: %1 is the path of the settings file, on a line of its own.
                const QString advice =
                    tr("The settings could not be written to the file\n%1\n\nPlease choose another location.")
                        .arg(*filename);
                self->showGenericAlert(tr("Could Not Write File"), advice);
            }
        });
}

void ContainerView::shutDownStarted() {
    _alerts->closeAll();
    // No attempt of its own may start while the program closes the port and ends.
    _shuttingDown = true;
    _watcher->stop();
    _busyRetry->stop();
}
