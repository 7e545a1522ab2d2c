// The calibration page under a stream of clarity readings: the longest gap between ticks of a 5 ms
// timer on the GUI thread while the history chart draws 50 and 500 readings a second, the GUI
// thread's processor time at 50 a second, how often the chart and the clarity bar painted, and the
// accessible events the window sent per second (the most in any one second). The events are counted
// where Qt hands them to the platform's accessibility bridge, which exists only with a screen
// reader's bus (see scripts/bench-calibration, which runs this under Xvfb with one); without it, the
// page's own live-value events are counted instead, and the output says so.
// bench_calibration [--strict] [--seconds N]
#include "AccessibleEventCounter.h"
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "BenchWizard.h"
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "LiveAccessibility.h"
#include "ProgressBar.h"
#include "QuorvellaneSwitch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>

namespace {

using bench::Clock;

using bench::msSince;
using bench::runFor;
using bench::runUntil;
using bench::StallMeter;

// Processor time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The most events in any one second of the times given, and where that second starts.
int mostInOneSecond(const std::vector<Clock::time_point>& times, size_t* start = nullptr) {
    int most = 0;
    size_t from = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        while (times[i] - times[from] >= std::chrono::seconds(1))
            ++from;
        if (static_cast<int>(i - from + 1) > most) {
            most = static_cast<int>(i - from + 1);
            if (start)
                *start = from;
        }
    }
    return most;
}

struct Run {
    double stall = 0;
    double cpuPercent = 0;
    double paintsPerSecond = 0;
    double barPaintsPerSecond = 0;
    double readingsPerSecond = 0;
    double eventsPerSecond = 0;
    int mostEventsInASecond = 0;
};

std::vector<float> humPattern() {
    std::vector<float> readings;
    for (int i = 0; i < 100; ++i)
        readings.push_back(i % 100 < 30 ? 0.78f + static_cast<float>(i % 3) * 0.02f
                                        : 0.18f + static_cast<float>(i % 4) * 0.02f);
    return readings;
}

bool measure(FakeQuorvellane& device, QuorvellaneSwitch& q, CalibrationPanelView& cal, double rate,
             int seconds, AccessibleEventCounter* counter, Run& run) {
    using PS = QuorvellaneSwitch::PollingState;
    device.setStreamRate(rate);
    device.setClaritySequence(humPattern());
    StallMeter meter;
    meter.start();
    cal.clarityButton()->click();
    if (!runUntil([&] { return q.pollingState() == PS::clarity; }, 5000))
        return false;
    runFor(500);
    runFor(seconds * 500); // readings flowing, the chart drawing, under the stall meter
    run.stall = meter.stop();

    // The steady part without the meter's own ticks: the processor time, the chart's paints, the
    // accessible events.
    if (counter)
        counter->clear();
    std::vector<Clock::time_point> pageEvents;
    const QMetaObject::Connection sent = QObject::connect(
        cal.liveAccessibility(), &LiveAccessibility::eventSent, [&] { pageEvents.push_back(Clock::now()); });
    const int paintsBefore = cal.historyChart()->paintCount();
    const int barPaintsBefore = cal.clarityBar()->paintCount();
    const uint64_t readingsBefore = q.clarityPostStats().readings;
    const double cpuBefore = threadCpuSeconds();
    const auto start = Clock::now();
    {
        // The event loop as the application runs it, sleeping when there is nothing to do.
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double elapsed = msSince(start) / 1000.0;
    run.cpuPercent = 100.0 * (threadCpuSeconds() - cpuBefore) / elapsed;
    run.paintsPerSecond = (cal.historyChart()->paintCount() - paintsBefore) / elapsed;
    run.barPaintsPerSecond = (cal.clarityBar()->paintCount() - barPaintsBefore) / elapsed;
    run.readingsPerSecond = static_cast<double>(q.clarityPostStats().readings - readingsBefore) / elapsed;
    QObject::disconnect(sent);
    std::vector<Clock::time_point> times;
    if (counter) {
        for (const auto& e : counter->events())
            times.push_back(e.at);
    } else {
        times = pageEvents;
    }
    run.eventsPerSecond = static_cast<double>(times.size()) / elapsed;
    size_t busiest = 0;
    run.mostEventsInASecond = mostInOneSecond(times, &busiest);
    if (counter && run.mostEventsInASecond > 0) {
        // What the busiest second was made of: event type and the object's class.
        std::printf("  busiest second at %g readings/s:", rate);
        const auto& events = counter->events();
        for (size_t i = busiest;
             i < events.size() && events[i].at - events[busiest].at < std::chrono::seconds(1); ++i)
            std::printf(" %s:0x%x", events[i].object ? events[i].object->metaObject()->className() : "?",
                        static_cast<unsigned>(events[i].type));
        std::printf("\n");
    }

    meter.start();
    cal.clarityButton()->click();
    const bool stopped =
        runUntil([&] { return !cal.workerInTransition() && q.pollingState() == PS::none; }, 5000);
    run.stall = std::max(run.stall, meter.stop());
    return stopped;
}

} // namespace

int main(int argc, char** argv) {
    const bench::PrivateHome home;
    const bench::Flags flags = bench::parseFlags(argc, argv, 8);
    const bool strict = flags.strict;
    const int seconds = flags.seconds;
    bench::prepareWizardProcess();
    QApplication app(argc, argv);
    bench::BenchWizard wizard;
    FakeQuorvellane& device = wizard.device;
    AppDelegate& delegate = wizard.delegate;
    QuorvellaneSwitch& q = delegate.quorvellane();
    auto* cal = wizard.toCalibrationPage("bench_calibration");
    if (!cal)
        return 1;
    q.setClarity(0.5f);
    runFor(1500); // the accessibility bridge, if any, comes up
    const bool bridge = QAccessible::isActive();
    std::unique_ptr<AccessibleEventCounter> counter;
    if (bridge)
        counter = std::make_unique<AccessibleEventCounter>();

    Run at50, at500;
    if (!measure(device, q, *cal, 50, seconds, counter.get(), at50) ||
        !measure(device, q, *cal, 500, seconds, counter.get(), at500)) {
        std::fprintf(stderr, "bench_calibration: a run did not complete\n");
        return 1;
    }
    counter.reset();

    struct Row {
        const char* what;
        double value;
        double target; // < 0: no target, for information
        const char* unit;
    } rows[] = {
        {"longest GUI stall, 50 readings/s", at50.stall, 20, "ms"},
        {"longest GUI stall, 500 readings/s", at500.stall, 20, "ms"},
        {"GUI thread processor, 50 readings/s", at50.cpuPercent, 5, "%"},
        {"GUI thread processor, 500 readings/s", at500.cpuPercent, -1, "%"},
        {"readings received, 50 readings/s", at50.readingsPerSecond, -1, "/s"},
        {"readings received, 500 readings/s", at500.readingsPerSecond, -1, "/s"},
        {"chart paints, 50 readings/s", at50.paintsPerSecond, -1, "/s"},
        {"chart paints, 500 readings/s", at500.paintsPerSecond, -1, "/s"},
        {"clarity bar paints, 50 readings/s", at50.barPaintsPerSecond, -1, "/s"},
        {"clarity bar paints, 500 readings/s", at500.barPaintsPerSecond, -1, "/s"},
        {"accessible events, 50 readings/s, mean", at50.eventsPerSecond, -1, "/s"},
        {"accessible events, 50 readings/s, most in 1 s", static_cast<double>(at50.mostEventsInASecond), 8,
         ""},
        {"accessible events, 500 readings/s, mean", at500.eventsPerSecond, -1, "/s"},
        {"accessible events, 500 readings/s, most in 1 s", static_cast<double>(at500.mostEventsInASecond), 8,
         ""},
    };
    std::printf(
        "bench_calibration: %d s per rate; accessible events counted %s\n", seconds,
        bridge ? "at the platform's accessibility bridge (every event of the window)"
               : "by the page (no accessibility bridge on this platform: run scripts/bench-calibration)");
    bool allMet = true;
    for (const Row& r : rows) {
        if (r.target < 0) {
            std::printf("  %-48s %8.1f %s\n", r.what, r.value, r.unit);
            continue;
        }
        const bool met = r.value <= r.target;
        allMet = allMet && met;
        std::printf("  %-48s %8.1f %s   (target <= %g %s) %s\n", r.what, r.value, r.unit, r.target, r.unit,
                    met ? "ok" : "MISSED");
    }
    delegate.applicationShouldTerminate();
    runUntil([&] { return delegate.shutDownFinished(); }, 10000);
    return strict && !allMet ? 1 : 0;
}
