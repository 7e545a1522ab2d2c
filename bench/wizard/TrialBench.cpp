// Trying new settings on the real clock, through the whole wizard against its simulated device: the
// time from the device's answer that brings a new hum length (the moment the simulated device took
// the hum-length query it answered with it; the answer crosses the pseudo-terminal within a
// fraction of a millisecond) to the hum's line on the summary page: its text set, and the label's
// first paint after that. 40 hums, a new length each; median, 95th percentile and the longest.
// bench_trial [--strict] [--seconds N]   (N: the number of hums, default 40)
#include "AlertQueue.h"
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "BenchWizard.h"
#include "ContainerView.h"
#include "FakeQuorvellane.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"
#include "SummaryPanelView.h"
#include "TrialFlow.h"
#include "TrialPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::runFor;
using bench::runUntil;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The first paint of a label after it was marked.
class PaintWatch : public QObject {
public:
    std::optional<Clock::time_point> paintedAt;
    bool armed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint && !paintedAt)
            paintedAt = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

struct Figures {
    std::vector<double> text;
    std::vector<double> paint;
};

// On the summary page with the settings programmed, a helper's trial (no countdown) running.
TrialPanel* startTrial(bench::BenchWizard& wizard) {
    ContainerView& c = *wizard.delegate.container();
    QuorvellaneSwitch& q = wizard.delegate.quorvellane();
    if (!wizard.connect("bench_trial"))
        return nullptr;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    while (c.currentState() != wizardState::Summary)
        c.nextButtonPressed();
    c.saveButtonPressed();
    QMessageBox* question = nullptr;
    runUntil([&] { return (question = c.alerts().currentBox()) != nullptr && c.saveFlow().showingXMLSaveAlert(); },
             15000);
    QAbstractButton* no = nullptr;
    if (question)
        for (QAbstractButton* b : question->buttons())
            if (QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("No"))
                no = b;
    if (no)
        no->click();
    if (!no) {
        std::fprintf(stderr, "bench_trial: the settings were not programmed\n");
        return nullptr;
    }
    runUntil([&] { return c.trial().canTry(); }, 5000);
    c.trial().tryIt();
    if (!runUntil([&] { return c.trial().hearsHums(); }, 5000)) {
        std::fprintf(stderr, "bench_trial: the trial's readings did not start\n");
        return nullptr;
    }
    auto* summary = dynamic_cast<SummaryPanelView*>(c.currentPanel());
    return summary ? summary->trialPanel() : nullptr;
}

bool measure(bench::BenchWizard& wizard, int hums, Figures& f) {
    TrialPanel* panel = startTrial(wizard);
    if (!panel)
        return false;
    TrialFlow& trial = wizard.delegate.container()->trial();
    FakeQuorvellane& device = wizard.device;
    PaintWatch watch;
    panel->humLabel()->installEventFilter(&watch);
    std::optional<Clock::time_point> textAt;
    uint64_t expected = 0;
    QObject::connect(&trial, &TrialFlow::changed, &watch, [&] {
        if (!textAt && trial.countdown() && trial.countdown()->hums() >= expected) {
            textAt = Clock::now();
            watch.armed = true;
        }
    });
    for (int i = 0; i < hums; ++i) {
        expected = trial.countdown()->hums() + 1;
        textAt.reset();
        watch.paintedAt.reset();
        watch.armed = false;
        // The next query the device takes is answered with the new length.
        const size_t before = device.receivedCount();
        Clock::time_point answeredAt{};
        std::thread answered([&device, before, &answeredAt] {
            if (device.waitForFrames(before + 1, std::chrono::milliseconds(3000)))
                answeredAt = Clock::now();
        });
        device.setHumLengths({HumLength{static_cast<uint16_t>(10 + (i % 2 == 0 ? i : 60 - i)), false}});
        const bool shown = runUntil([&] { return textAt && watch.paintedAt; }, 3000);
        answered.join();
        if (!shown || answeredAt == Clock::time_point{}) {
            std::fprintf(stderr, "bench_trial: hum %d was not shown\n", i + 1);
            return false;
        }
        f.text.push_back(ms(*textAt - answeredAt));
        f.paint.push_back(ms(*watch.paintedAt - answeredAt));
        runFor(120);
    }
    trial.keep();
    return true;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void report(const char* what, const std::vector<double>& v, bool& allMet) {
    const double longest = *std::max_element(v.begin(), v.end());
    const bool met = longest <= 100.0;
    allMet = allMet && met;
    std::printf("  %-44s median %6.2f ms  p95 %6.2f ms  max %6.2f ms   target max <= 100 ms  %s\n", what,
                percentile(v, 0.5), percentile(v, 0.95), longest, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const bench::Flags flags = bench::parseFlags(argc, argv, 40);
    bench::prepareWizardProcess();
    QApplication app(argc, argv);
    bench::BenchWizard wizard;
    wizard.device.setQuietClarity();
    AppDelegate& delegate = wizard.delegate;
    if (!wizard.activate("bench_trial"))
        return 1;
    Figures f;
    const bool measured = measure(wizard, flags.seconds, f);
    delegate.applicationShouldTerminate();
    runUntil([&] { return delegate.shutDownFinished(); }, 10000);
    if (!measured)
        return 1;
    bool allMet = true;
    std::printf("bench_trial: %zu hums the device detected during a trial, from its answer to the line\n",
                f.text.size());
    report("device answer to the hum's line (text)", f.text, allMet);
    report("device answer to the line painted", f.paint, allMet);
    return flags.strict && !allMet ? 1 : 0;
}
