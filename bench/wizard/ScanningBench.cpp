// Switch scanning on the real clock: how exactly the highlight keeps its interval while clarity
// readings stream (one switch, 0.5 s, at 50 and 500 readings a second, 100 steps each) and the
// longest GUI stall meanwhile; the time from a switch key's press to the check box it selects
// toggling (two switches, acceptance time 0 and 0.1 s); and the process's processor time while one
// switch scans the welcome page at the default interval with nothing else going on.
// The moment of each highlight is that of the application's focus change (the highlight is the
// keyboard focus), on a steady clock.
// bench_scanning [--strict] [--seconds N]   (N: the idle measurement, default 20)
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "BenchWizard.h"
#include "CalibrationPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "ModePanelView.h"
#include "QuorvellaneSwitch.h"
#include "ScanPreferences.h"
#include "SwitchScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::msSince;
using bench::runFor;
using bench::runUntil;
using bench::StallMeter;

constexpr int stepsWanted = 100;
constexpr double stepToleranceMs = 20;
constexpr double stallTickMs = 5;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A key as a switch interface sends it, to the widget with the focus (the scanner's application
// event filter takes it there).
void sendKey(QEvent::Type type, int key) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press held down for `hold` (a press shorter than the acceptance time does not count).
void press(int key, std::chrono::milliseconds hold = 0ms) {
    sendKey(QEvent::KeyPress, key);
    if (hold > 0ms)
        runFor(static_cast<int>(hold.count()));
    sendKey(QEvent::KeyRelease, key);
}

ScanPreferences scanning(ScanMethod method) {
    ScanPreferences p;
    p.settings.method = method;
    return p;
}

// The moments of the highlight's moves, each with the stretch of scanning it belongs to (a
// restart after a pause begins a new one: the step across a pause is not an interval).
class HighlightLog : public QObject {
public:
    HighlightLog() {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now)
                _moves.push_back({Clock::now(), _stretch});
        });
    }
    void newStretch() { ++_stretch; }
    int moves() const { return static_cast<int>(_moves.size()); }
    // Each step's time minus `intervalMs`, within a stretch.
    std::vector<double> deviations(double intervalMs) const {
        std::vector<double> out;
        for (size_t i = 1; i < _moves.size(); ++i)
            if (_moves[i].stretch == _moves[i - 1].stretch)
                out.push_back(msBetween(_moves[i - 1].at, _moves[i].at) - intervalMs);
        return out;
    }

private:
    struct Move {
        Clock::time_point at;
        int stretch;
    };
    std::vector<Move> _moves;
    int _stretch = 0;
};

struct Timing {
    std::vector<double> deviations;
    double stall = 0; // the longest gap between the meter's ticks, less its own 5 ms
    int pauses = 0;
};

std::vector<float> humPattern() {
    std::vector<float> readings;
    for (int i = 0; i < 100; ++i)
        readings.push_back(i < 30 ? 0.78f + static_cast<float>(i % 3) * 0.02f
                                  : 0.18f + static_cast<float>(i % 4) * 0.02f);
    return readings;
}

// One switch every 0.5 s until 100 steps were taken, in the event loop as the application runs
// it (sleeping between events). Scanning pauses after 5 rounds; a Space press then scans on.
bool scanSteps(ContainerView& c, Timing& timing) {
    ScanPreferences p = scanning(ScanMethod::oneSwitch);
    p.settings.interval = 500ms;
    p.settings.firstItemExtraPercent = 0;
    p.settings.loops = 5;
    p.settings.acceptance = 0ms;
    const double intervalMs = 500;
    HighlightLog log;
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (log.deviations(intervalMs).size() >= stepsWanted) {
            loop.quit();
        } else if (c.scanner().engine().pause() == ScanPause::afterLoops) {
            ++timing.pauses;
            log.newStretch();
            press(Qt::Key_Space);
        }
    });
    bool timedOut = false;
    QTimer::singleShot(150000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    c.startScanning(p);
    watch.start();
    loop.exec();
    watch.stop();
    c.startScanning(scanning(ScanMethod::off));
    timing.deviations = log.deviations(intervalMs);
    timing.deviations.resize(std::min<size_t>(timing.deviations.size(), stepsWanted));
    return !timedOut;
}

// The highlight's steps on the calibration page while readings stream at `rate` a second, under
// the stall meter.
bool highlightTiming(FakeQuorvellane& device, QuorvellaneSwitch& q, CalibrationPanelView& cal,
                     ContainerView& c, double rate, Timing& timing) {
    using PS = QuorvellaneSwitch::PollingState;
    device.setStreamRate(rate);
    device.setClaritySequence(humPattern());
    cal.clarityButton()->click();
    if (!runUntil([&] { return q.pollingState() == PS::clarity; }, 5000))
        return false;
    runFor(500);
    StallMeter meter;
    meter.start();
    const bool complete = scanSteps(c, timing);
    timing.stall = std::max(0.0, meter.stop() - stallTickMs);
    cal.clarityButton()->click();
    const bool stopped =
        runUntil([&] { return !cal.workerInTransition() && q.pollingState() == PS::none; }, 5000);
    return complete && stopped;
}

// Two switches on the mode page: Space steps to the short output's box, then each Enter press
// toggles it. From just before the press is sent to the box's toggle, less the acceptance time,
// 50 times; the press is let go after the toggle.
bool pressToAction(ContainerView& c, ModePanelView& mode, std::chrono::milliseconds acceptance,
                   std::vector<double>& delays) {
    ScanPreferences p = scanning(ScanMethod::twoSwitches);
    p.settings.acceptance = acceptance;
    p.settings.ignoreRepeats = 0ms;
    c.startScanning(p);
    runFor(50);
    QCheckBox* box = mode.shortBox();
    for (int i = 0; i < 40 && QApplication::focusWidget() != box; ++i) {
        press(Qt::Key_Space, acceptance > 0ms ? acceptance + 30ms : 0ms);
        runFor(5);
    }
    if (QApplication::focusWidget() != box)
        return false;

    Clock::time_point toggledAt;
    bool toggled = false;
    const QMetaObject::Connection seen = QObject::connect(box, &QCheckBox::toggled, [&] {
        toggledAt = Clock::now();
        toggled = true;
    });
    bool complete = true;
    for (int i = 0; i < 50 && complete; ++i) {
        toggled = false;
        const auto sent = Clock::now();
        sendKey(QEvent::KeyPress, Qt::Key_Return);
        complete = runUntil([&] { return toggled; }, 5000);
        sendKey(QEvent::KeyRelease, Qt::Key_Return);
        if (complete)
            delays.push_back(msBetween(sent, toggledAt) - static_cast<double>(acceptance.count()));
        runFor(20);
    }
    QObject::disconnect(seen);
    c.startScanning(scanning(ScanMethod::off));
    return complete;
}

struct Idle {
    double cpuPercent = 0;
    int moves = 0;
    int restarts = 0;
};

// One switch at the default interval on the welcome page, nothing else running, in the event
// loop as the application runs it. Scanning pauses after its rounds: a press (held past the
// acceptance time) goes on each time, so that the highlight moves throughout.
Idle idleScanning(ContainerView& c, int seconds) {
    Idle idle;
    c.startScanning(scanning(ScanMethod::oneSwitch));
    runFor(1000);
    HighlightLog log;
    QTimer restart;
    restart.setInterval(1000);
    QObject::connect(&restart, &QTimer::timeout, [&] {
        if (c.scanner().engine().pause() != ScanPause::afterLoops)
            return;
        ++idle.restarts;
        sendKey(QEvent::KeyPress, Qt::Key_Space);
        QTimer::singleShot(c.scanner().preferences().settings.acceptance + 50ms,
                           [] { sendKey(QEvent::KeyRelease, Qt::Key_Space); });
    });
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    {
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        restart.start();
        loop.exec();
        restart.stop();
    }
    idle.cpuPercent = 100.0 * (cpuSeconds() - cpuBefore) / (msSince(start) / 1000.0);
    idle.moves = log.moves();
    c.startScanning(scanning(ScanMethod::off));
    runFor(200);
    return idle;
}

struct Summary {
    double min = 0, mean = 0, median = 0, max = 0;
    int outside = 0; // beyond the step tolerance either way
};

Summary summarize(std::vector<double> values) {
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    const size_t mid = values.size() / 2;
    s.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    s.outside = static_cast<int>(
        std::count_if(values.begin(), values.end(), [](double v) { return std::fabs(v) > stepToleranceMs; }));
    return s;
}

// Prints a row; with a target, whether it was met (and notes in `allMet` when not).
void row(const char* what, const char* figures, const char* target, bool met, bool& allMet) {
    if (!target) {
        std::printf("  %-44s %s\n", what, figures);
        return;
    }
    allMet = allMet && met;
    std::printf("  %-44s %s   (target %s) %s\n", what, figures, target, met ? "ok" : "MISSED");
}

void reportTiming(const char* rate, const Timing& t, bool& allMet) {
    const Summary s = summarize(t.deviations);
    char what[96], figures[160];
    std::snprintf(what, sizeof what, "highlight step - 0.5 s, %s readings/s", rate);
    std::snprintf(figures, sizeof figures, "min %+.1f  mean %+.1f  max %+.1f ms over %zu steps (%d pauses)",
                  s.min, s.mean, s.max, t.deviations.size(), t.pauses);
    row(what, figures, nullptr, true, allMet);
    std::snprintf(what, sizeof what, "steps outside +-20 ms, %s readings/s", rate);
    std::snprintf(figures, sizeof figures, "%d", s.outside);
    row(what, figures, "0", s.outside == 0 && t.deviations.size() >= stepsWanted, allMet);
    std::snprintf(what, sizeof what, "longest GUI stall, %s readings/s", rate);
    std::snprintf(figures, sizeof figures, "%.1f ms", t.stall);
    row(what, figures, "<= 20 ms", t.stall <= 20, allMet);
}

void reportPresses(const char* what, const std::vector<double>& delays, bool& allMet) {
    const Summary s = summarize(delays);
    char figures[160];
    std::snprintf(figures, sizeof figures, "min %.2f  median %.2f  max %.2f ms over %zu presses", s.min,
                  s.median, s.max, delays.size());
    row(what, figures, "max <= 50 ms", s.max <= 50 && delays.size() == 50, allMet);
}

struct Figures {
    Idle idle;
    std::vector<double> pressAt0, pressAt100;
    Timing at50, at500;
};

// Welcome (idle), then the mode page (presses), then the calibration page (highlight timing).
bool measureAll(bench::BenchWizard& wizard, int seconds, Figures& f) {
    FakeQuorvellane& device = wizard.device;
    AppDelegate& delegate = wizard.delegate;
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    f.idle = idleScanning(c, seconds);
    if (!wizard.connect("bench_scanning"))
        return false;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    q.setLongEnabled(true);
    c.nextButtonPressed();
    auto* mode = dynamic_cast<ModePanelView*>(c.currentPanel());
    if (!mode || !pressToAction(c, *mode, 0ms, f.pressAt0) || !pressToAction(c, *mode, 100ms, f.pressAt100)) {
        std::fprintf(stderr, "bench_scanning: the presses on the mode page did not complete\n");
        return false;
    }
    for (int i = 0; i < 2; ++i)
        c.nextButtonPressed();
    auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
    if (!cal) {
        std::fprintf(stderr, "bench_scanning: not on the calibration page\n");
        return false;
    }
    q.setClarity(0.5f);
    runFor(500);
    if (!highlightTiming(device, q, *cal, c, 50, f.at50) ||
        !highlightTiming(device, q, *cal, c, 500, f.at500)) {
        std::fprintf(stderr, "bench_scanning: a highlight run did not complete\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bench::PrivateHome home;
    const bench::Flags flags = bench::parseFlags(argc, argv, 20);
    const bool strict = flags.strict;
    const int seconds = flags.seconds;
    bench::prepareWizardProcess();
    QApplication app(argc, argv);
    bench::BenchWizard wizard;
    AppDelegate& delegate = wizard.delegate;
    if (!wizard.activate("bench_scanning"))
        return 1;
    Figures f;
    const bool measured = measureAll(wizard, seconds, f);
    delegate.applicationShouldTerminate();
    runUntil([&] { return delegate.shutDownFinished(); }, 10000);
    if (!measured)
        return 1;

    bool allMet = true;
    std::printf("bench_scanning: one switch every 0.5 s on the calibration page, %d steps per rate; "
                "idle scanning for %d s\n",
                stepsWanted, seconds);
    reportTiming("50", f.at50, allMet);
    reportTiming("500", f.at500, allMet);
    reportPresses("press to toggle, two switches, acceptance 0", f.pressAt0, allMet);
    reportPresses("press to toggle - 0.1 s, acceptance 0.1 s", f.pressAt100, allMet);
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.2f %% of a core (%d highlight moves, %d restarts)",
                  f.idle.cpuPercent, f.idle.moves, f.idle.restarts);
    row("process processor, scanning the welcome page", figures, "<= 1 %", f.idle.cpuPercent <= 1, allMet);
    return strict && !allMet ? 1 : 0;
}
