#pragma once

#include "Problem.h"
#include "QuorvellaneSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class AlertQueue;
class BackupGuard;
class ConnectionKeeper;
class FileChooser;
class MessageAlert;
class QuorvellaneSwitch;
class QWidget;
class SwitchScanner;

// What becomes of the settings the pages show: programming the device with them ("Save Settings?"
// first), the question whether to write them to a file too and the file itself, a device that
// turns out to be another one, and quitting, which asks first unless the device already holds
// them. The outcomes are reported in the alerts and the window's notice.
class SaveFlow : public QObject {
    Q_OBJECT
public:
    // `window`: the widget whose window the file dialog belongs to.
    SaveFlow(QuorvellaneSwitch& quorvellane, FileChooser& files, AlertQueue& alerts, MessageAlert& messages,
             ConnectionKeeper& connection, QWidget* window);

    // With switch access on, every way out asks first and the settings file is offered a place in
    // Documents beside the file dialog.
    void setScanner(SwitchScanner* scanner) { _scanner = scanner; }
    // The backup before each run: a run whose backup failed says so and how to go on.
    void setBackups(BackupGuard* backups) { _backups = backups; }
    // "Close Program?" where nothing would be lost.
    static QString quitQuestion();
    // Close: with switch access on it asks first, "Close Program?" from No, and `close` runs on
    // Yes; returns whether it asked (otherwise the caller closes at once).
    bool closeAsked(std::function<void()> close);
    // Writes the settings file into the Documents folder under the name the wizard proposes (a
    // number added where a file has it already).
    void saveInDocuments();

    // The Save button: asks "Save Settings?" first.
    void saveClicked();
    // Programs the device in the background and reports the result.
    void saveButtonPressed();
    // A backup chosen to restore: "Save Settings?" first; on Yes the pages take `settings`,
    // `beforeRun` runs, and the device is programmed with them as by Save.
    void restoreClicked(const QuorvellaneSettings& settings, std::function<void()> beforeRun = {});
    // After a failed backup (without switch access): the same run once more, the backup skipped.
    void programWithoutBackup();
    // The alert's text for a run whose backup failed: `why`, and how to go on (with switch access
    // on, a helper has to free space or fix `folder`).
    static QString backupFailedText(const QString& why, const QString& folder, bool scanning);
    // Programs the settings the pages show now, without "Save Settings?" before the run nor the
    // file question after it (with the progress a Save shows); a failure is reported as a Save's
    // is. `done` runs on the GUI thread once the run has ended, with whether it succeeded (not
    // when another run is under way: false at once then).
    void programNow(std::function<void(bool ok)> done);
    // Asks for a file name and writes the settings file.
    void saveXMLButtonPressed();
    // Cancel: asks "Close Program?", or ends the program at once when nothing can be lost.
    void cancelButtonPressed();
    // Where the background run hands a failure, on the GUI thread. Without a problem the alert
    // shows the fallback text.
    void programmingFailed(const std::optional<Problem>& problem);

    // Whether a programming run started here is still going (until the last change it posts to
    // the GUI thread has been made).
    bool programmingRunning() const { return _programmingRunning; }
    // The questions up or waiting: "Close Program?", "Save Settings?" and "Write Configuration
    // File?", and the latter's text (success or failure of the run before it).
    bool showingClosingAlert() const { return _showingClosingAlert; }
    bool showingSaveAlert() const { return _showingSaveAlert; }
    bool showingXMLSaveAlert() const { return _showingXMLSaveAlert; }
    const QString& xmlSaveBody() const { return _xmlSaveBody; }

    // The notice after a settings file was written, naming the file.
    static QString savedText(const QString& file);
    // The alert's text for a settings file that could not be written: the file, why, what to do.
    QString writeFailedText(const QString& file) const;

signals:
    // The program is to end ("Yes" to "Close Program?", or Cancel when nothing can be lost).
    void quitConfirmed();
    // The file question was answered (either way).
    void fileQuestionAnswered();
    void noticeRaised(const QString& text);
    // A programming run started or ended (see programmingRunning).
    void programmingRunningChanged(bool running);
    // A programming run succeeded: emitted on the GUI thread as its success is taken in, before
    // the run has ended (what the run read before programming is the switch's by then).
    void programmed();
    // A programming run and its file question, if it asked one, are over (`ok`: the run succeeded).
    void programmingSettled(bool ok);

private:
    static void program(const QPointer<SaveFlow>& self, QuorvellaneSwitch* q, bool reconnectFirst);
    void programmingEnded();
    bool scanning() const;
    void fileWritten(const QString& file, bool ok);
    void backupFailed(const Problem& problem);

    QuorvellaneSwitch& _quorvellane;
    FileChooser& _files;
    AlertQueue& _alerts;
    MessageAlert& _messages;
    ConnectionKeeper& _connection;
    QWidget* _window;
    SwitchScanner* _scanner = nullptr;
    BackupGuard* _backups = nullptr;
    bool _skipBackupOnce = false; // the next run goes without a backup
    bool _backupFailed = false;   // the run ending now stopped at its backup
    QString _xmlSaveBody;
    bool _programmingRunning = false;
    bool _showingClosingAlert = false;
    bool _showingSaveAlert = false;
    bool _showingXMLSaveAlert = false;
    // The run under way: whether it succeeded, and for programNow what runs at its end instead of
    // the file question.
    bool _runSucceeded = false;
    std::function<void(bool ok)> _programNowDone;
};
