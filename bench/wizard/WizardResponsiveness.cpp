// How the wizard feels: the longest gap between ticks of a 5 ms timer on the GUI thread while it
// connects, programs and polls against the simulated device; the time from start to the first
// painted page; the peak memory of a run; and, after a failed connect, the processor time the page
// takes while it waits for a dongle and the time from a dongle's node appearing to the connection.
// bench_wizard [--strict] [--rounds N]
#include "AlertQueue.h"
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "CalibrationPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using bench::Clock;
// Taken during static initialisation, before main runs, so the first-paint time includes building
// the QApplication and the first window.
const Clock::time_point processStart = Clock::now();

using bench::msSince;
using bench::runFor;
using bench::runUntil;
using bench::StallMeter;

// Notes the first paint of a page of the container.
class FirstPaint : public QObject {
public:
    // Holds a reference to the caller's pointer, not a copy, so the filter follows each change of
    // container. The pointer variable must outlive this object.
    explicit FirstPaint(const ContainerView*& container) : _container(container) {}
    // Milliseconds since processStart; -1 until a page has painted. Once set it stays, so later
    // rounds cannot overwrite it.
    double at = -1;

protected:
    // Installed on the application, so it sees the events of its GUI objects. A paint counts only
    // when it reaches the current page or one of its descendants, not the window around it. It
    // returns false so that every event still reaches its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Paint && _container && _container->currentPanel()) {
            auto* w = qobject_cast<QWidget*>(watched);
            QWidget* page = _container->currentPanel()->widget();
            if (w && (w == page || page->isAncestorOf(w)))
                at = msSince(processStart);
        }
        return false;
    }

private:
    const ContainerView*& _container;
};

// The first five are in milliseconds: the time to the first paint, then the longest GUI gap of
// each phase over all rounds.
struct Figures {
    double firstPaint = 0, connect = 0, program = 0, clarity = 0, duration = 0;
    double waitingCpu = 0;   // percent of one core while the page waits for a dongle
    double plugIn = 0;       // ms from the node appearing to connected
    double unplugNotice = 0; // ms from the dongle pulled out (on a quiet page) to the notice
    double replug = 0;       // ms from the dongle put back to connected again
};

// User plus system time of the whole process, all threads together, so work moved off the GUI
// thread still counts.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// No dongle at first: the connect fails, the page waits; then one is plugged in.
bool plugInRound(Figures& figures) {
    using CS = QuorvellaneSwitch::ConnectionStatus;
    // Declared before the delegate so that the directory is removed only after the delegate is
    // gone. While it holds no node, the first connect has to fail.
    QTemporaryDir empty;
    AppDelegate delegate;
    delegate.setQuitsApplication(false);
    QuorvellaneSwitch& q = delegate.quorvellane();
    q.setDiscoveryDirectory(empty.path().toStdString(), FakeQuorvellane::defaultPrefix());
    delegate.applicationDidFinishLaunching();
    ContainerView& c = *delegate.container();
    c.button(ButtonOptions::Next)->click();
    // Waits for both the alert and the end of the attempt, so that the connect itself does not
    // count as waiting time below.
    if (!runUntil([&] { return c.alerts().currentBox() != nullptr && !c.connection().attemptRunning(); },
                  10000))
        return false;
    c.alerts().currentBox()->button(QMessageBox::Ok)->click();
    if (!runUntil([&] { return c.alerts().currentBox() == nullptr; }, 5000) ||
        !c.connection().waitingForDongle())
        return false;

    const double cpuBefore = cpuSeconds();
    const Clock::time_point waitStart = Clock::now();
    {
        // A plain event loop: the GUI thread sleeps unless the page itself wakes it.
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // Processor seconds over elapsed seconds: 0.015 s used during a wait of 3000 ms gives 100 *
    // 0.015 / 3 = 0.5 %, which just meets the target.
    figures.waitingCpu = 100.0 * (cpuSeconds() - cpuBefore) / (msSince(waitStart) / 1000.0);

    // The node is created in the directory being watched, under the prefix given to the switch, so
    // the waiting page can find it without another click.
    FakeQuorvellane plugged(empty.path().toStdString(), FakeQuorvellane::defaultPrefix() + "0");
    plugged.setBaudPacing(true);
    // Read before start(), so the time the simulated device needs to come up is part of the
    // figure.
    const Clock::time_point appeared = Clock::now();
    plugged.start();
    const bool connected = runUntil(
        [&] { return q.connectionState() == CS::connected && !c.connection().attemptRunning(); }, 10000);
    figures.plugIn = msSince(appeared);

    // Pulled out on the mode page and put back.
    c.nextButtonPressed();
    const Clock::time_point pulled = Clock::now();
    plugged.unplug();
    // The lost state alone is not enough: the figure ends when the user can see the notice.
    const bool noticed =
        runUntil([&] { return c.connection().dongleIsLost() && c.notice()->isVisible(); }, 10000);
    figures.unplugNotice = msSince(pulled);
    const Clock::time_point back = Clock::now();
    plugged.replug();
    const bool again = runUntil(
        [&] { return q.connectionState() == CS::connected && !c.connection().attemptRunning(); }, 10000);
    figures.replug = msSince(back);
    delegate.applicationShouldTerminate();
    // The shutdown comes first in the condition so that it runs even when a step above timed out.
    // A timed-out figure is stored too, but the false result keeps main from printing it.
    return runUntil([&] { return delegate.shutDownFinished(); }, 10000) && connected && noticed && again;
}

// Takes one fresh delegate through connecting, both kinds of polling and programming, and raises
// each figure in worst if this round's gap was longer. The device is shared by all rounds.
bool oneRound(FakeQuorvellane& device, Figures& worst, bool first, FirstPaint& paint,
              const ContainerView*& shown) {
    using CS = QuorvellaneSwitch::ConnectionStatus;
    using PS = QuorvellaneSwitch::PollingState;
    StallMeter meter;
    AppDelegate delegate;
    delegate.setQuitsApplication(false);
    QuorvellaneSwitch& q = delegate.quorvellane();
    q.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    delegate.applicationDidFinishLaunching();
    // The paint filter ignores every paint until this is set.
    shown = delegate.container();
    ContainerView& c = *delegate.container();
    // Only the first round can give this figure, because it counts from the start of the process.
    if (first) {
        if (!runUntil([&] { return paint.at >= 0; }, 5000))
            return false;
        worst.firstPaint = paint.at;
    }
    // Lets the work left over from launching finish, so that it is not taken for a stall while
    // connecting.
    runFor(50);

    // The meter runs before the click, so work done directly in the click's handler is measured as
    // well.
    meter.start();
    c.button(ButtonOptions::Next)->click();
    const bool connected = runUntil(
        [&] { return q.connectionState() == CS::connected && !c.connection().attemptRunning(); }, 10000);
    worst.connect = std::max(worst.connect, meter.stop());
    if (!connected)
        return false;

    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    for (int i = 0; i < 3; ++i)
        c.nextButtonPressed();
    auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
    runFor(50);
    meter.start();
    cal->clarityButton()->click();
    runUntil([&] { return q.pollingState() == PS::clarity; }, 5000);
    // Keeps polling for a while under the meter, so that the page's handling of readings is
    // measured and not just the start and stop.
    runFor(1500);
    cal->clarityButton()->click();
    // The same button started and stopped the polling. Both the worker and the switch must be at
    // rest before the duration run starts.
    const bool clarityStopped =
        runUntil([&] { return !cal->workerInTransition() && q.pollingState() == PS::none; }, 5000);
    worst.clarity = std::max(worst.clarity, meter.stop());

    // Set before the meter starts, so that this call is not part of the measured gap.
    device.setHumLengths({HumLength{10, false}, HumLength{40, false}}, true);
    meter.start();
    cal->durationButton()->click();
    runUntil([&] { return q.pollingState() == PS::duration; }, 5000);
    runFor(1500);
    cal->durationButton()->click();
    const bool durationStopped =
        runUntil([&] { return !cal->workerInTransition() && q.pollingState() == PS::none; }, 5000);
    worst.duration = std::max(worst.duration, meter.stop());
    if (!clarityStopped || !durationStopped)
        return false;

    c.nextButtonPressed();
    runFor(50);
    meter.start();
    c.saveButtonPressed();
    const bool programmed = runUntil([&] { return !c.saveFlow().programmingRunning(); }, 15000);
    worst.program = std::max(worst.program, meter.stop());
    // Programming that has ended is not enough; the switch must also report that the settings were
    // saved.
    if (!programmed || !q.justSaved())
        return false;

    // Cleared before the shutdown because the application-wide paint filter outlives this round's
    // delegate and its container.
    shown = nullptr;
    delegate.applicationShouldTerminate();
    return runUntil([&] { return delegate.shutDownFinished(); }, 10000);
}

} // namespace

int main(int argc, char** argv) {
    const bench::PrivateHome home;
    // Has to come before QApplication, which reads the variable when it is built. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool strict = false;
    int rounds = 3;
    // Unknown arguments are ignored, as is --rounds without a value. A value that is not a number
    // reads as 0 and becomes 1, so at least one round runs.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            strict = true;
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    DiagnosticLog::setSink(DiagnosticLog::discard());
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    // Applies to QSettings objects created later, so it must precede the first delegate. It keeps
    // the user's own settings out of the run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    FakeQuorvellane device;
    device.setBaudPacing(true); // bytes at the pace of the real line
    device.start();

    const ContainerView* shown = nullptr;
    FirstPaint paint(shown);
    app.installEventFilter(&paint);
    Figures worst;
    for (int round = 0; round < rounds; ++round) {
        if (!oneRound(device, worst, round == 0, paint, shown)) {
            std::fprintf(stderr, "bench_wizard: round %d did not complete\n", round + 1);
            return 1;
        }
    }
    // Runs once, after the rounds, so its four figures are single measurements.
    if (!plugInRound(worst)) {
        std::fprintf(stderr, "bench_wizard: the plug-in round did not complete\n");
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes: 92160 becomes 90 MB. It is the peak of the whole
    // process, simulated devices included.
    const double peakMB = usage.ru_maxrss / 1024.0;

    struct Row {
        const char* what;
        double value;
        double target;
        const char* unit;
    } rows[] = {
        {"first painted page after start", worst.firstPaint, 400, "ms"},
        {"longest GUI stall while connecting", worst.connect, 20, "ms"},
        {"longest GUI stall while programming", worst.program, 20, "ms"},
        {"longest GUI stall while polling clarity", worst.clarity, 20, "ms"},
        {"longest GUI stall while polling duration", worst.duration, 20, "ms"},
        {"peak memory (ru_maxrss)", peakMB, 90, "MB"},
        {"processor while waiting for a dongle", worst.waitingCpu, 0.5, "%"},
        {"node appearing to connected (115200 baud)", worst.plugIn, 500, "ms"},
        {"dongle pulled out to the notice", worst.unplugNotice, 1000, "ms"},
        {"dongle put back to connected again", worst.replug, 500, "ms"},
    };
    bool allMet = true;
    std::printf("bench_wizard: %d round(s), worst of each, against the simulated device at 115200 baud\n",
                rounds);
    for (const Row& r : rows) {
        // Each target is an upper limit, and a value equal to it passes.
        const bool met = r.value <= r.target;
        allMet = allMet && met;
        std::printf("  %-42s %8.1f %s   (target <= %g %s) %s\n", r.what, r.value, r.unit, r.target, r.unit,
                    met ? "ok" : "MISSED");
    }
    // A missed target changes the exit code only with --strict; a round that did not complete has
    // already returned 1.
    return strict && !allMet ? 1 : 0;
}
