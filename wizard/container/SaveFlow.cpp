#include "SaveFlow.h"

#include "AlertQueue.h"
#include "BackupGuard.h"
#include "ConnectionKeeper.h"
#include "ProblemTexts.h"
#include "DiagnosticLog.h"
#include "DialogFileChooser.h"
#include "FileChooser.h"
#include "MessageAlert.h"
#include "DocumentsFiles.h"
#include "QuorvellaneSwitch.h"
#include "SwitchScanner.h"

#include <QDir>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <thread>
#include <utility>

SaveFlow::SaveFlow(QuorvellaneSwitch& quorvellane, FileChooser& files, AlertQueue& alerts,
                   MessageAlert& messages, ConnectionKeeper& connection, QWidget* window)
    : QObject(window), _quorvellane(quorvellane), _files(files), _alerts(alerts), _messages(messages),
      _connection(connection), _window(window) {}

void SaveFlow::cancelButtonPressed() {
    DiagnosticLog::line("Cancel pressed");
    // The warning that nothing was written would be false once the device stores what the pages
    // show: then nothing can be lost, and the program ends without asking.
    if (_quorvellane.deviceHoldsSettings()) {
        // A switch user's way out asks first, also where nothing is lost.
        if (!closeAsked([this] { emit quitConfirmed(); }))
            emit quitConfirmed();
        return;
    }
    _showingClosingAlert = true;
    _alerts.ask(
        tr("Close Program?"),
        tr("No changes have been written to the device;\nany updates will be lost.\n\nAre you sure you want "
           "to quit?"),
        [this] { emit quitConfirmed(); }, false, [this] { _showingClosingAlert = false; });
}

void SaveFlow::saveClicked() {
    // The row shows Save until the run's first step reaches the GUI thread; a second press in
    // that moment must not ask again (see saveButtonPressed).
    if (_programmingRunning)
        return;
    DiagnosticLog::line("Save pressed");
    _showingSaveAlert = true;
    _alerts.ask(
        tr("Save Settings?"), tr("Would you like to program your device with these settings?"),
        [this] { saveButtonPressed(); }, true, [this] { _showingSaveAlert = false; });
}

void SaveFlow::saveButtonPressed() {
    // One programming run at a time: the state reads writing only once the run's first step has
    // reached the GUI thread, so until then a second run would pass the connected check and
    // talk to the port alongside the first.
    if (_programmingRunning)
        return;
    // A connection attempt of the wizard's own may be running (the dongle just came back): the
    // session talks to one caller at a time, so the run starts once the attempt has ended.
    if (_connection.attemptRunning()) {
        DiagnosticLog::line("Saving once the connection attempt has ended.");
        QPointer<SaveFlow> self(this);
        _connection.runAfterAttempt([self] {
            if (self)
                self->saveButtonPressed();
        });
        return;
    }
    DiagnosticLog::line("dispatching background save");
    if (_backups)
        _backups->runStarting(std::exchange(_skipBackupOnce, false), !_programNowDone);
    _programmingRunning = true;
    _runSucceeded = false;
    emit programmingRunningChanged(true);
    QuorvellaneSwitch* q = &_quorvellane;
    // After a failed run (or a lost connection) the dongle is found and opened again first, keeping
    // the settings shown: the device may answer again by now.
    const bool reconnectFirst = q->connectionState() != QuorvellaneSwitch::ConnectionStatus::connected;
    q->runInBackground(
        [self = QPointer<SaveFlow>(this), q, reconnectFirst] { program(self, q, reconnectFirst); });
    DiagnosticLog::line("background save dispatched");
}

// The run itself, on a background task's thread; what it finds reaches the GUI thread in the order
// it is posted there.
void SaveFlow::program(const QPointer<SaveFlow>& self, QuorvellaneSwitch* q, bool reconnectFirst) {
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
            self->_connection.otherDeviceFound();
            emit self->programmingRunningChanged(false);
            if (self->_programNowDone) {
                std::exchange(self->_programNowDone, {})(false);
                emit self->programmingSettled(false);
            }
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
            if (self) {
                self->_runSucceeded = true;
                emit self->programmed();
            }
        });
        DiagnosticLog::line("All done!");
    }
    // Posted after the result, so the question always shows the text set just before it.
    q->mainQueue().post([self] {
        if (self)
            self->programmingEnded();
    });
}

void SaveFlow::programmingFailed(const std::optional<Problem>& problem) {
    if (const std::optional<Problem> backup = _backups ? _backups->failure() : std::nullopt) {
        backupFailed(*backup);
        return;
    }
    // The device layer's own words name a command-line option; here the choice is on a page.
    // Kept: "(Unknwon Error)" is the spelling this alert has always shown.
    const QString why =
        _quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::severalDongles
            ? ConnectionKeeper::severalDonglesText()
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
    _messages.show(tr("Save Failed"), advice);
    DiagnosticLog::line("Could not save.");
    // Pulled out while it was being programmed: the wizard waits for it as on any other page.
    if (_quorvellane.isValid() && _quorvellane.lineGone())
        _connection.dongleLost();
}

QString SaveFlow::quitQuestion() {
    //: The text of "Close Program?" where nothing would be lost (the device holds the settings shown).
    return tr("Are you sure you want to quit?");
}

bool SaveFlow::closeAsked(std::function<void()> close) {
    // A selection is easier to make by mistake than a click.
    if (!scanning())
        return false;
    _showingClosingAlert = true;
    _alerts.ask(tr("Close Program?"), quitQuestion(), std::move(close), false,
                [this] { _showingClosingAlert = false; });
    return true;
}

bool SaveFlow::scanning() const {
    return _scanner && _scanner->isOn();
}

void SaveFlow::programNow(std::function<void(bool ok)> done) {
    if (_programmingRunning) {
        if (done)
            done(false);
        return;
    }
    DiagnosticLog::line("Programming the settings shown now.");
    _programNowDone = done ? std::move(done) : [](bool) {};
    saveButtonPressed();
}

void SaveFlow::programmingEnded() {
    _programmingRunning = false;
    if (_backups)
        _backups->runEnded();
    emit programmingRunningChanged(false);
    const bool backupFailed = std::exchange(_backupFailed, false);
    if (_programNowDone) {
        // Settings programmed on the wizard's own word ask nothing after the run.
        const bool ok = _runSucceeded;
        std::exchange(_programNowDone, {})(ok);
        emit programmingSettled(ok);
        return;
    }
    // Nothing was sent: the alert of the backup says how to go on, there is nothing to file.
    if (backupFailed)
        return;
    _showingXMLSaveAlert = true;
    if (scanning()) {
        // No dialog that a switch cannot work: the file goes to Documents, or a helper chooses.
        const auto answered = [this] {
            _showingXMLSaveAlert = false;
            emit fileQuestionAnswered();
            emit programmingSettled(_runSucceeded);
        };
        _alerts.askAmong(tr("Write Configuration File?"), _xmlSaveBody,
                         //: An answer to "Write Configuration File?" with switch access on.
                         {{tr("Save in Documents"), [this] { saveInDocuments(); }},
                          //: An answer to "Write Configuration File?": the file dialog, which a helper works.
                          {tr("Choose a place…"),
                           [this] {
                               _scanner->sayHelperNeeded();
                               saveXMLButtonPressed();
                           }},
                          {tr("No"), {}}},
                         answered);
        return;
    }
    _alerts.ask(
        tr("Write Configuration File?"), _xmlSaveBody, [this] { saveXMLButtonPressed(); }, true,
        [this] {
            _showingXMLSaveAlert = false;
            emit fileQuestionAnswered();
            emit programmingSettled(_runSucceeded);
        });
}

QString SaveFlow::savedText(const QString& file) {
    //: %1 is the settings file's path.
    return tr("Settings saved to %1.").arg(QDir::toNativeSeparators(file));
}

QString SaveFlow::writeFailedText(const QString& file) const {
    const std::optional<Problem> problem = _quorvellane.lastProblem();
    const QString reason = problem ? ProblemTexts::fileReason(*problem) : QString();
    if (reason.isEmpty())
        //: %1 is the path of the settings file, on a line of its own.
        return tr("The settings could not be written to the file\n%1\n\nPlease choose another location.").arg(file);
    //: %1 is the path of the settings file, on a line of its own; %2 why it could not be written, such
    //: as "No space left on device".
    return tr("The settings could not be written to the file\n%1\n\n%2.\n\nPlease choose another location.")
        .arg(file, reason);
}

void SaveFlow::saveXMLButtonPressed() {
    QPointer<SaveFlow> self(this);
    _files.chooseFileToSave(
        _window->window(), DialogFileChooser::suggestedSavePath(), [self](std::optional<QString> filename) {
            if (!self || !filename || filename->isEmpty())
                return;
            DiagnosticLog::line("URL: " + QUrl::fromLocalFile(*filename).toString().toStdString());
            const bool ok = self->_quorvellane.writeXML(*filename);
            if (ok)
                DialogFileChooser::rememberFolderOf(*filename);
            self->fileWritten(*filename, ok);
        });
}

void SaveFlow::fileWritten(const QString& file, bool ok) {
    if (ok) {
        emit noticeRaised(savedText(file));
        return;
    }
    // A file the user believes saved but that is not there would be found missing only when it is
    // needed; say so now.
    _messages.show(tr("Could Not Write File"), writeFailedText(file));
}

void SaveFlow::saveInDocuments() {
    const DocumentsFiles::Reservation file = DocumentsFiles::reserveFreeName(DialogFileChooser::suggestedFileName());
    if (!file.ok()) {
        const QString folder = DocumentsFiles::folder();
        //: %1 is the Documents folder, on a line of its own; %2 why no file could be made there.
        _messages.show(tr("Could Not Write File"),
                       tr("No settings file could be made in\n%1\n\n%2.").arg(
                           QDir::toNativeSeparators(folder), ProblemTexts::fileReason(*file.problem)));
        return;
    }
    DiagnosticLog::line("Saving the settings file in Documents: " + file.path.toStdString());
    const bool ok = _quorvellane.writeXML(file.path);
    if (!ok)
        DocumentsFiles::abandon(file);
    fileWritten(file.path, ok);
}

// --- Restoring a backup, and a run whose backup failed ---

void SaveFlow::restoreClicked(const QuorvellaneSettings& settings, std::function<void()> beforeRun) {
    if (_programmingRunning)
        return;
    DiagnosticLog::line("Restore chosen");
    _showingSaveAlert = true;
    _alerts.ask(
        tr("Save Settings?"), tr("Would you like to program your device with these settings?"),
        [this, settings, beforeRun] {
            _quorvellane.applySettings(settings);
            if (beforeRun)
                beforeRun();
            saveButtonPressed();
        },
        true, [this] { _showingSaveAlert = false; });
}

void SaveFlow::programWithoutBackup() {
    DiagnosticLog::line("Program without a backup pressed");
    _skipBackupOnce = true;
    saveButtonPressed();
}

QString SaveFlow::backupFailedText(const QString& why, const QString& folder, bool scanning) {
    if (scanning)
        //: %1 is why the backup failed; %2 the backups' folder, on a line of its own. With switch
        //: access on, programming without a backup is not offered.
        return tr("%1\n\nNothing was programmed: the settings the device holds now could not be backed up "
                  "first. A helper must free some space or fix the folder\n%2\nbefore the device can be "
                  "programmed.")
            .arg(why, folder);
    //: %1 is why the backup failed; %2 the backups' folder, on a line of its own. "Program Without a
    //: Backup" is the button beside OK.
    return tr("%1\n\nNothing was programmed: the settings the device holds now could not be backed up first. "
              "Free some space or fix the folder\n%2\nthen press Save again, or choose Program Without a "
              "Backup.")
        .arg(why, folder);
}

void SaveFlow::backupFailed(const Problem& problem) {
    _backupFailed = true;
    DiagnosticLog::line("Could not save: the backup failed.");
    const QString folder = _backups ? QDir::toNativeSeparators(QString::fromLocal8Bit(_backups->folder().string()))
                                    : QString();
    const QString text = backupFailedText(ProblemTexts::shown(problem), folder, scanning());
    if (scanning()) {
        _messages.show(tr("Save Failed"), text);
        return;
    }
    QPointer<SaveFlow> self(this);
    _alerts.askAmong(tr("Save Failed"), text,
                     //: Beside OK after a failed backup: programs the device without backing it up first.
                     {{tr("Program Without a Backup"),
                       [self] {
                           if (self)
                               self->programWithoutBackup();
                       }},
                      {tr("OK"), {}}});
}
