#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// Gives the person at this computer the right to open the dongle: runs
// `quorvellane-cli setup-access --port <node>` as root through pkexec, which asks for the
// administrator's password in the desktop's own dialog. Where that cannot be done (no pkexec, the
// dialog dismissed, no authentication agent) the caller shows the command to type in a terminal
// instead (through sudo, or su where there is no sudo).
// GUI thread; the command runs as a child process (started with posix_spawn, its output read
// through a socket notifier), so the window stays responsive. Nothing here ever waits for the
// child on the GUI thread: a command still running when the fixer goes (the window closes) is
// asked to end and left to a reaper thread of its own — once pkexec has become root it cannot be
// signalled, and its udev steps may take a while.
class AccessFixer : public QObject {
    Q_OBJECT
public:
    enum class Result {
        fixed,         // the command succeeded: the node may be opened now (or after a replug)
        needsTerminal, // no pkexec, or it could not ask (126: dismissed, 127: no agent)
        failed,        // the command ran and failed; output says why
    };

    explicit AccessFixer(QObject* parent = nullptr);
    ~AccessFixer() override;

    // How a signal reaches the child (kill(2) by default: 0, or -1 with errno set). Tests give one
    // that refuses as the kernel refuses a root child (EPERM). Called on the GUI thread and on the
    // reaper thread.
    using SignalStep = std::function<int(pid_t child, int signal)>;

    // The programs: pkexec (empty: there is none) and the CLI, by absolute path. Tests give their own.
    void setPrograms(QString pkexec, QString cli);
    void setSignalStep(SignalStep signal);
    // sudo by absolute path (empty: there is none, as on a system with a root password).
    void setSudo(QString sudo);
    // pkexec in the system's own folders (never found through PATH: it runs things as root).
    static QString systemPkexec();
    // sudo, looked for where pkexec is.
    static QString systemSudo();
    // The CLI beside this program (installed side by side, or the build tree's cli folder), else
    // the installed one.
    static QString defaultCli();

    // The command a person can type in a terminal instead, each word quoted for the shell where it
    // needs it: `sudo … setup-access --port <node>`, or without sudo `su -c '…'`.
    QString terminalCommand(const QString& node) const;
    // A text as one word for a POSIX shell: unchanged when it is only safe characters, else in
    // single quotes (as the command-line program quotes the node in its own hint).
    static QString shellWord(const QString& text);
    bool canAskForPassword() const { return !_pkexec.isEmpty(); }
    bool isRunning() const;

    // Starts the command for `node`; finished() follows (at once when there is no pkexec).
    void fix(const QString& node);
    // Lets go of a command still running, without waiting for it: it is asked to end (SIGTERM;
    // a password dialog still open goes with it) and reaped on a thread of its own, escalating to
    // SIGKILL after a while; finished() is not emitted for it. The program is ending.
    void letGo();

signals:
    // `output`: what the command printed (its errors first), for a failure's alert.
    void finished(AccessFixer::Result result, const QString& output);

private:
    void readOutput();
    void reap();
    void end(Result result);
    // Waits for `child` on a detached thread: a while after SIGTERM, then SIGKILL, then as long as
    // it takes.
    static void reapInBackground(pid_t child, const SignalStep& signal);

    QString _pkexec;
    QString _cli;
    QString _sudo;
    SignalStep _signal;
    // The running command: its process, the read end of its output, and what it printed so far.
    pid_t _child = -1;
    int _output = -1;
    QByteArray _printed;
    QSocketNotifier* _notifier = nullptr;
    QTimer* _reaper = nullptr;
};
