#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// What a finished run of a program left behind.
struct ProcessResult {
    bool finished = false; // it ended by itself with an exit status (not by a signal, not at the time-out)
    int exitCode = -1;     // the exit status when finished, else -1
    int signalNumber = 0;  // the signal that ended it, when one did
    bool timedOut = false; // it still ran at the time-out and was killed
    QByteArray out;
    QByteArray err; // empty when standard error went into standard output

    std::string outText() const { return out.toStdString(); }
    std::string errText() const { return err.toStdString(); }
};

// Runs a program as a child of the test, as a person or a script would, and collects its exit
// status and both output streams. Its standard input is /dev/null; it starts with the default
// handling of every signal and none blocked, whatever the test process changed.
//
// The program is started with posix_spawn rather than QProcess: QProcess starts its child with a
// vfork-like clone, and ThreadSanitizer's fork handling then runs in memory shared with this
// (multi-threaded) test process, after which every new thread here is refused.
//
// One object runs the program once, and is used from one thread.
class TestProcess {
public:
    // The program is a path, or a name looked up in PATH.
    explicit TestProcess(QString program);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // Starts the program and waits for it to end.
    static ProcessResult run(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

    // Before start: environment variables added to (or replacing those of) this process's, each
    // given as "NAME=value", and variables of this process's the program goes without.
    void setEnvironment(QStringList additions) { _additions = std::move(additions); }
    void removeEnvironment(QStringList names) { _removals = std::move(names); }
    // Before start: run the program through this command, e.g. {"nohup"} (looked up in PATH).
    void setWrapper(std::vector<std::string> command) { _wrapper = std::move(command); }
    // Before start: standard error goes into the same pipe as standard output, the two
    // interleaved as the program wrote them; the result's out holds both.
    void setErrorIntoOutput(bool merged) { _mergeError = merged; }
    // Before start: the program's standard output is a pipe filled to the brim, so that its first
    // write waits until this side reads (finish does). outputFill() is the number of filler bytes
    // that come before the program's own output.
    void setOutputPipeFull(bool full) { _fillOutput = full; }
    size_t outputFill() const { return _outputFill; }

    // Starts the program; false when it could not be started. startBytes takes the arguments as
    // bytes, for file names that are not UTF-8.
    bool start(const QStringList& arguments);
    bool startBytes(const std::vector<std::string>& arguments);

    // Waits until the program handles each of the signals (it installed its handlers); false after
    // the time-out or once it has ended. Reads none of its output meanwhile.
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
    // The next line of standard output not taken yet, without its line feed; empty when none came
    // within the time-out or the program ended first. The result of finish still holds all output.
    std::string readLine(int timeoutMs);
    // Waits for the program to end, reading its output meanwhile, and leaves it running after the
    // time-out; true when it ended. finish then gives what it left behind.
    bool waitForExit(int timeoutMs);
    // Closes this end of the program's standard output, as a reader such as head does when it has
    // read enough.
    void closeOutput();
    // Sends a signal to the running program.
    void sendSignal(int signalNumber);
    // Waits for the end; a program still running after the time-out is killed (timedOut true).
    ProcessResult finish(int timeoutMs = 60000);

private:
    // Reads what the program wrote, waiting up to waitMs for something to arrive. False once both
    // streams are at their end.
    bool collect(int waitMs);
    // Reads the program's output until `done` holds or the time-out passes; once the output has
    // ended, until the program has ended too. Returns what `done` says last.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    bool reap(bool block);
    void closePipes();

    QString _program;
    QStringList _additions;
    QStringList _removals;
    std::vector<std::string> _wrapper;
    bool _mergeError = false;
    bool _fillOutput = false;
    size_t _outputFill = 0;

    pid_t _pid = -1;
    int _outFd = -1;
    int _errFd = -1;
    bool _reaped = false;
    bool _killed = false;
    int _status = 0;
    QByteArray _out;
    QByteArray _err;
    qsizetype _lineStart = 0; // where the line readLine gives next begins in _out
};
