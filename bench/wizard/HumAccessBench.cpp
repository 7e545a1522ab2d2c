// Hum access on the real clock, through the whole wizard against its simulated device, which streams
// quiet and hums on cue:
// - selection latency, one switch: from the moment the hum has lasted the acceptance time (the
//   arrival of its first reading above the hum level, plus the acceptance time) to the check box
//   the highlight is on toggling; two switches: from the close of the 0.15 s dip window after the
//   hum's last reading above the hum level to that toggle. 30 hums each; median, 95th, max.
// - noise only (readings that stay below a hum, with spikes of one reading) on the mode page: the
//   hums hum access accepts (each a selection with one switch), and the longest GUI stall meanwhile.
// - a scripted run of 100 short hums with two switches: the hums hum access misses.
// - the process's processor time with the readings running at 50 a second on an idle page.
// The hum detector decides on the readings' own times, which are the moments they came off the
// line: playing noise faster than real time would change what it sees, so the noise runs in real
// time (--noise-seconds, default 120; the detector alone takes ten minutes of timestamped noise in
// qv_hum_bench).
// bench_hum_access [--strict] [--seconds N] [--noise-seconds N]   (N: the idle measurement, default 60)
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "BenchWizard.h"
#include "ContainerView.h"
#include "FakeQuorvellane.h"
#include "HumAccess.h"
#include "HumCues.h"
#include "ModePanelView.h"
#include "QuorvellaneSwitch.h"
#include "ScanPreferences.h"
#include "SwitchScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::runFor;
using bench::runUntil;
using bench::StallMeter;

constexpr double humLevel = 4.5;      // between the simulator's quiet (1.5) and its hums (7.5)
constexpr double cutoffSeconds = 0.8; // two switches: shorter is a move on, longer a selection
constexpr double shortHum = 0.3;
constexpr double longHum = 1.4;
constexpr double dipWindow = 0.15; // the detector's dip window (HumDetectorRules::dipSeconds)
constexpr int latencyHums = 30;
constexpr int scriptedHums = 100;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds on the steady clock, as hum access times its readings.
double steadyNow() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// What hum access hears and decides: the moments of the readings above the hum level (the raw
// readings, as they came off the line) and the detector's events.
class HumLog : public QObject {
public:
    explicit HumLog(HumAccess& access) {
        connect(&access, &HumAccess::samples, this, [this](const std::vector<ClaritySample>& batch) {
            for (const ClaritySample& s : batch) {
                ++readings;
                if (s.value <= humLevel)
                    continue;
                if (!lastAbove || s.time - *lastAbove > dipWindow)
                    firstAbove = s.time;
                lastAbove = s.time;
            }
        });
        connect(&access, &HumAccess::humEvent, this, [this](const HumEvent& e) {
            switch (e.kind) {
            case HumEvent::Kind::humStarted:
                ++started;
                break;
            case HumEvent::Kind::humAccepted:
                ++accepted;
                break;
            case HumEvent::Kind::humEnded:
                ++(e.isLong ? endedLong : endedShort);
                break;
            case HumEvent::Kind::humRejected:
                ++rejected;
                break;
            }
        });
    }
    void clear() {
        readings = started = accepted = endedShort = endedLong = rejected = 0;
        firstAbove.reset();
        lastAbove.reset();
    }

    std::optional<double> firstAbove, lastAbove;
    long readings = 0;
    int started = 0, accepted = 0, endedShort = 0, endedLong = 0, rejected = 0;
};

// The moments the box toggled.
class ToggleLog : public QObject {
public:
    explicit ToggleLog(QCheckBox* box) {
        connect(box, &QCheckBox::toggled, this, [this] { at.push_back(steadyNow()); });
    }
    std::vector<double> at;
};

ScanPreferences byHum(ScanMethod method) {
    ScanPreferences p;
    p.byHum = true;
    p.settings.method = method;
    p.settings.interval = 500ms;
    p.settings.firstItemExtraPercent = 0;
    p.settings.ignoreRepeats = 0ms;
    p.settings.loops = 5;
    return p;
}

void startHumAccess(ContainerView& c, ScanMethod method) {
    c.startScanning(byHum(method));
    c.humAccess().setLevel(humLevel, cutoffSeconds);
}

bool untilListening(ContainerView& c) {
    return runUntil([&] { return c.humAccess().listening(); }, 10000);
}

// Until what was cued has played (a cue starts on the simulator's next tick, not at once).
bool untilQuiet(FakeQuorvellane& device, int extraMs) {
    runUntil([&] { return device.cuesPlaying(); }, 100);
    const bool done = runUntil([&] { return !device.cuesPlaying(); }, 300000);
    runFor(extraMs);
    return done;
}

// One switch: each time the highlight reaches the box a short hum starts at once, and the box's
// toggle is timed against the hum's first reading above the level plus the acceptance time.
bool oneSwitchLatency(ContainerView& c, FakeQuorvellane& device, QCheckBox* box, HumLog& hums,
                      std::vector<double>& delays) {
    startHumAccess(c, ScanMethod::oneSwitch);
    if (!untilListening(c))
        return false;
    const double acceptance = static_cast<double>(c.scanner().preferences().settings.acceptance.count()) / 1000.0;
    ToggleLog toggles(box);
    bool wanted = true;
    const QMetaObject::Connection onHighlight =
        QObject::connect(qApp, &QApplication::focusChanged, box, [&](QWidget*, QWidget* now) {
            if (wanted && now == box && !device.cuesPlaying()) {
                wanted = false;
                device.humFor(shortHum);
            }
        });
    bool complete = true;
    for (int i = 0; i < latencyHums && complete; ++i) {
        hums.clear();
        const size_t before = toggles.at.size();
        wanted = true;
        // Scanning that paused after its rounds goes on with a hum, which selects nothing.
        complete = runUntil(
            [&] {
                if (c.scanner().engine().pause() != ScanPause::none && !device.cuesPlaying()) {
                    device.humFor(shortHum);
                    runFor(static_cast<int>(shortHum * 1000) + 400);
                }
                return toggles.at.size() > before;
            },
            60000);
        if (complete && hums.firstAbove)
            delays.push_back(1000.0 * (toggles.at[before] - (*hums.firstAbove + acceptance)));
        complete = complete && untilQuiet(device, 300);
    }
    QObject::disconnect(onHighlight);
    return complete && delays.size() == latencyHums;
}

// Two switches: short hums bring the highlight to the box, then each long hum toggles it; timed
// against the close of the dip window after the hum's last reading above the level.
bool twoSwitchLatency(ContainerView& c, FakeQuorvellane& device, QCheckBox* box, HumLog& hums,
                      std::vector<double>& delays) {
    startHumAccess(c, ScanMethod::twoSwitches);
    if (!untilListening(c))
        return false;
    ToggleLog toggles(box);
    for (int guard = 0; guard < 200 && delays.size() < latencyHums; ++guard) {
        hums.clear();
        const bool there = c.scanner().highlighted() == box;
        const size_t before = toggles.at.size();
        device.humFor(there ? longHum : shortHum);
        if (!untilQuiet(device, 400))
            return false;
        if (!there)
            continue;
        if (!runUntil([&] { return toggles.at.size() > before; }, 3000) || !hums.lastAbove)
            return false;
        delays.push_back(1000.0 * (toggles.at[before] - (*hums.lastAbove + dipWindow)));
    }
    return delays.size() == latencyHums;
}

struct Scripted {
    int cued = scriptedHums, shortHums = 0, longHums = 0, rejected = 0, moves = 0;
};

// Two switches: 100 short hums with a pause after each, queued on the device at once.
bool scriptedRun(ContainerView& c, FakeQuorvellane& device, HumLog& hums, Scripted& run) {
    startHumAccess(c, ScanMethod::twoSwitches);
    if (!untilListening(c))
        return false;
    int moves = 0;
    const QMetaObject::Connection onHighlight = QObject::connect(
        qApp, &QApplication::focusChanged, &c, [&](QWidget*, QWidget* now) { moves += now ? 1 : 0; });
    hums.clear();
    for (int i = 0; i < scriptedHums; ++i) {
        device.cue(Cue{Cue::Kind::hum, shortHum});
        device.cue(Cue{Cue::Kind::quiet, 0.4});
    }
    const bool done = untilQuiet(device, 500);
    QObject::disconnect(onHighlight);
    run.shortHums = hums.endedShort;
    run.longHums = hums.endedLong;
    run.rejected = hums.rejected;
    run.moves = moves;
    return done;
}

struct Noise {
    int seconds = 0;
    long readings = 0;
    int rises = 0, presses = 0, humsEnded = 0;
    double stall = 0;
};

// Noise only on the mode page, under the stall meter. Every hum the detector accepts would be a
// selection with one switch; the run uses two switches, where the short false hums of noise only
// move the highlight, so that one false hum does not take the wizard elsewhere for the rest.
bool noiseRun(ContainerView& c, FakeQuorvellane& device, HumLog& hums, Noise& noise) {
    startHumAccess(c, ScanMethod::twoSwitches);
    if (!untilListening(c))
        return false;
    hums.clear();
    StallMeter meter;
    meter.start();
    device.cue(Cue{Cue::Kind::noise, static_cast<double>(noise.seconds)});
    runUntil([&] { return device.cuesPlaying(); }, 100);
    const bool done = runUntil([&] { return !device.cuesPlaying(); }, (noise.seconds + 30) * 1000);
    noise.stall = std::max(0.0, meter.stop() - 5.0);
    noise.readings = hums.readings;
    noise.rises = hums.started;
    noise.presses = hums.accepted;
    noise.humsEnded = hums.endedShort + hums.endedLong;
    if (done && !c.humAccess().listening())
        std::fprintf(stderr, "bench_hum_access: hum access no longer listened after the noise (waiting for %d)\n",
                     static_cast<int>(c.humAccess().waiting()));
    return done && c.humAccess().listening();
}

struct Idle {
    double cpuPercent = 0;
    double readingsPerSecond = 0;
};

// Readings at 50 a second, nobody humming, the mode page: the event loop as the application runs
// it (no stall meter, whose ticks would be most of what is measured).
bool idleRun(ContainerView& c, HumLog& hums, int seconds, Idle& idle) {
    startHumAccess(c, ScanMethod::oneSwitch);
    if (!untilListening(c))
        return false;
    runFor(1000);
    hums.clear();
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    {
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    idle.cpuPercent = 100.0 * (cpuSeconds() - cpuBefore) / elapsed;
    idle.readingsPerSecond = static_cast<double>(hums.readings) / elapsed;
    return c.humAccess().listening();
}

struct Spread {
    double median = 0, p95 = 0, max = 0;
};

Spread spread(std::vector<double> values) {
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size()))) - 1;
        return values[std::min(i, values.size() - 1)];
    };
    const size_t mid = values.size() / 2;
    s.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    s.p95 = at(0.95);
    s.max = values.back();
    return s;
}

void row(const char* what, const char* figures, const char* target, bool met, bool& allMet) {
    allMet = allMet && met;
    std::printf("  %-50s %s   (target %s) %s\n", what, figures, target, met ? "PASS" : "FAIL");
}

void reportLatency(const char* what, const std::vector<double>& delays, bool& allMet) {
    const Spread s = spread(delays);
    char figures[160];
    std::snprintf(figures, sizeof figures, "median %.1f  95th %.1f  max %.1f ms over %zu hums", s.median, s.p95,
                  s.max, delays.size());
    row(what, figures, "<= 100 ms", s.max <= 100 && delays.size() == latencyHums, allMet);
}

struct Figures {
    std::vector<double> one, two;
    Scripted scripted;
    Noise noise;
    Idle idle;
};

bool measureAll(bench::BenchWizard& wizard, int seconds, Figures& f) {
    FakeQuorvellane& device = wizard.device;
    ContainerView& c = *wizard.delegate.container();
    QuorvellaneSwitch& q = wizard.delegate.quorvellane();
    device.setQuietClarity();
    HumLog hums(c.humAccess());
    startHumAccess(c, ScanMethod::oneSwitch);
    if (!wizard.connect("bench_hum_access"))
        return false;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    c.nextButtonPressed();
    auto* mode = dynamic_cast<ModePanelView*>(c.currentPanel());
    if (!mode) {
        std::fprintf(stderr, "bench_hum_access: not on the mode page\n");
        return false;
    }
    const auto failed = [](const char* what) {
        std::fprintf(stderr, "bench_hum_access: %s did not complete\n", what);
        return false;
    };
    if (!oneSwitchLatency(c, device, mode->shortBox(), hums, f.one))
        return failed("the one-switch hums");
    if (!twoSwitchLatency(c, device, mode->shortBox(), hums, f.two))
        return failed("the two-switch hums");
    if (!scriptedRun(c, device, hums, f.scripted))
        return failed("the scripted run");
    if (!noiseRun(c, device, hums, f.noise))
        return failed("the noise run");
    if (!idleRun(c, hums, seconds, f.idle))
        return failed("the idle run");
    return true;
}

int noiseSeconds(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--noise-seconds") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return 120;
}

} // namespace

int main(int argc, char** argv) {
    const bench::PrivateHome home;
    const bench::Flags flags = bench::parseFlags(argc, argv, 60);
    bench::prepareWizardProcess();
    QApplication app(argc, argv);
    bench::BenchWizard wizard;
    AppDelegate& delegate = wizard.delegate;
    if (!wizard.activate("bench_hum_access"))
        return 1;
    Figures f;
    f.noise.seconds = noiseSeconds(argc, argv);
    const bool measured = measureAll(wizard, flags.seconds, f);
    delegate.applicationShouldTerminate();
    runUntil([&] { return delegate.shutDownFinished(); }, 10000);
    if (!measured)
        return 1;

    bool allMet = true;
    char what[96], figures[200];
    std::printf("bench_hum_access: hum level %.1f, cutoff %.1f s, hums of %.1f s and %.1f s, readings at 50/s\n",
                humLevel, cutoffSeconds, shortHum, longHum);
    reportLatency("selection after the acceptance time, one switch", f.one, allMet);
    reportLatency("selection after the dip window, two switches", f.two, allMet);
    std::snprintf(what, sizeof what, "hums accepted in %d s of noise only (real time)", f.noise.seconds);
    std::snprintf(figures, sizeof figures, "%d (%ld readings, %d rises, %d hums ended)", f.noise.presses,
                  f.noise.readings, f.noise.rises, f.noise.humsEnded);
    row(what, figures, "0", f.noise.presses == 0 && f.noise.humsEnded == 0, allMet);
    const Scripted& s = f.scripted;
    const int missed = s.cued - s.shortHums - s.longHums;
    std::snprintf(figures, sizeof figures, "%d (%d short, %d long, %d rejected, %d highlight moves)", missed,
                  s.shortHums, s.longHums, s.rejected, s.moves);
    row("missed hums in a scripted run of 100, two switches", figures, "0",
        missed == 0 && s.longHums == 0 && s.moves >= s.cued, allMet);
    std::snprintf(figures, sizeof figures, "%.1f ms", f.noise.stall);
    row("longest GUI stall during the noise run", figures, "<= 20 ms", f.noise.stall <= 20, allMet);
    std::snprintf(what, sizeof what, "process processor, readings on an idle page, %d s", flags.seconds);
    std::snprintf(figures, sizeof figures, "%.2f %% of a core (%.1f readings/s; the simulated device included)",
                  f.idle.cpuPercent, f.idle.readingsPerSecond);
    row(what, figures, "<= 3 %", f.idle.cpuPercent <= 3, allMet);
    return flags.strict && !allMet ? 1 : 0;
}
