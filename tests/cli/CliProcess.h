#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <sys/types.h>

// What a finished run of quorvellane-cli left behind.
struct CliResult {
    bool finished = false; // it ended by itself (not killed by the time-out) with an exit status
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    std::string outText() const { return out.toStdString(); }
    std::string errText() const { return err.toStdString(); }
};

// Runs the real quorvellane-cli executable, as a person or a script would, and collects its exit
// status and both output streams.
//
// The program is started with posix_spawn rather than QProcess: QProcess starts its child with a
// vfork-like clone, and ThreadSanitizer's fork handling then runs in memory shared with this
// (multi-threaded) test process, after which every new thread here is refused.
class CliProcess {
public:
    static QString executable();

    // Starts the program and waits for it to end.
    static CliResult run(const QStringList& arguments, int timeoutMs = 60000);
    // The same with environment variables added to (or replacing those of) this process's,
    // each given as "NAME=value".
    static CliResult runWithEnvironment(const QStringList& arguments, const QStringList& environment);

    CliProcess() = default;
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Starts the program; false when it could not be started.
    bool start(const QStringList& arguments, const QStringList& environment = {});
    // Waits until standard output holds at least `lines` line feeds, or standard error holds
    // `text`; false after the time-out or when the program ended first.
    bool waitForOutputLines(int lines, int timeoutMs);
    bool waitForErrorText(const QByteArray& text, int timeoutMs);
    // Closes this end of the program's standard output, as a reader such as head does when it has
    // read enough.
    void closeOutput();
    // Sends a signal to the running program.
    void sendSignal(int signalNumber);
    // Waits for the end; a program still running after the time-out is killed (finished false).
    CliResult finish(int timeoutMs = 60000);

private:
    // Reads what the program wrote, waiting up to waitMs for something to arrive. False once both
    // streams are at their end.
    bool collect(int waitMs);
    bool reap(bool block);
    void closePipes();

    pid_t _pid = -1;
    int _outFd = -1;
    int _errFd = -1;
    bool _reaped = false;
    int _status = 0;
    QByteArray _out;
    QByteArray _err;
};
