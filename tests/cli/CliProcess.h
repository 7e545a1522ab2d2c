#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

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

    // The same with the arguments as bytes, for file names that are not UTF-8.
    static CliResult runBytes(const std::vector<std::string>& arguments);

    // Starts the program; false when it could not be started.
    bool start(const QStringList& arguments, const QStringList& environment = {});
    bool startBytes(const std::vector<std::string>& arguments, const QStringList& environment = {});

    // Before start: run the program through this command, e.g. {"nohup"} (looked up in PATH).
    void setWrapper(std::vector<std::string> command) { _wrapper = std::move(command); }
    // Before start: the program's standard output is a pipe filled to the brim, so that its first
    // write waits until this side reads (finish does). outputFill() is the number of filler bytes
    // that come before the program's own output.
    void setOutputPipeFull(bool full) { _fillOutput = full; }
    size_t outputFill() const { return _outputFill; }

    // Waits until the program handles each of the signals (it installed its handlers); false after
    // the time-out or once it has ended.
    bool waitForSignalsCaught(std::initializer_list<int> signalNumbers, int timeoutMs);
    // The program's signal masks as the system reports them ("SigCgt", "SigIgn"): bit n - 1 stands
    // for signal n. Empty when the program is not running.
    std::optional<uint64_t> signalMask(const char* field) const;
    // Waits until standard output holds at least `lines` line feeds, or standard error holds
    // `text`; false after the time-out or when the program ended first.
    bool waitForOutputLines(int lines, int timeoutMs);
    bool waitForErrorText(const QByteArray& text, int timeoutMs);
    // The line feeds of standard output read so far.
    int outputLines() const { return static_cast<int>(_out.count('\n')); }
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
    std::vector<std::string> _wrapper;
    bool _fillOutput = false;
    size_t _outputFill = 0;
    int _status = 0;
    QByteArray _out;
    QByteArray _err;
};
