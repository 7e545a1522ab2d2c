#pragma once

// What the wizard's benchmarks share: the GUI-stall meter and running the event loop without
// ever sleeping the GUI thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace bench {

using Clock = std::chrono::steady_clock;

// While it lives, HOME and the user's data and configuration folders are a temporary folder of
// the run's own: what the wizard keeps there (backups of the device's settings, hum profiles)
// never lands in the home of whoever runs the benchmarks.
class PrivateHome {
public:
    PrivateHome() {
        qputenv("HOME", _dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (_dir.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }

private:
    QTemporaryDir _dir;
};

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Ticks every 5 ms on the GUI thread and keeps the longest gap between two ticks.
class StallMeter : public QObject {
public:
    StallMeter() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            _longest = std::max(_longest, std::chrono::duration<double, std::milli>(now - _last).count());
            _last = now;
        });
    }
    void start() {
        _longest = 0;
        _last = Clock::now();
        _timer.start();
    }
    double stop() {
        _timer.stop();
        return std::max(_longest, msSince(_last));
    }

private:
    QTimer _timer;
    Clock::time_point _last;
    double _longest = 0;
};

// Runs the event loop (never sleeping the GUI thread) until `done` holds or the time is up.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

inline void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

// The flags every wizard benchmark takes: --strict (fail when a target is missed) and --seconds N
// (how long each measurement runs); others are passed over.
struct Flags {
    bool strict = false;
    int seconds = 0;
};
inline Flags parseFlags(int argc, char** argv, int defaultSeconds) {
    Flags flags{false, defaultSeconds};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            flags.strict = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            flags.seconds = std::max(1, std::atoi(argv[++i]));
    }
    return flags;
}

} // namespace bench
