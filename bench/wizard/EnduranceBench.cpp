// A long run of the calibration page: the real wizard, offscreen, against the simulated device with
// clarity readings at 500 a second (an hour of it is as many readings as ten hours at 50 a second).
// Every minute it prints the resident memory, the heap in use and held (mallinfo2), the readings
// taken so far and the processor time per reading over that minute, for the whole process and for
// the GUI thread alone, the main arena's and the other threads' arenas (held from the system / free in
// them), beside the sizes of what the page and the switch keep. At the end: how much
// the resident memory and the heap grew from the end of minute 2 to the end.
// bench_endurance [--strict] [--minutes N] [--rate R] [--sample-seconds S]
//   --strict: exit 1 when the resident memory grew more than 1 MB after the first two minutes, or
//   the processor time per reading of the last 10 minutes is more than 1.2 times that of minutes
//   3 to 10. --sample-seconds shortens the "minute" for a quick look (the figures keep its name).
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "BenchWizard.h"
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "HumLogView.h"
#include "QuorvellaneSwitch.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::runUntil;

struct Sample {
    long rssKiB = 0;
    size_t heapInUse = 0; // uordblks: bytes handed out by malloc and not yet freed
    size_t arena = 0;     // bytes of the arenas (sbrk and the other threads' heaps)
    size_t mmapped = 0;   // hblkhd: large blocks mapped on their own
    size_t mainHeld = 0;  // the main arena's memory from the system, and what of it is free
    size_t mainFree = 0;
    size_t otherHeld = 0; // the same of the other threads' arenas
    size_t otherFree = 0;
    std::vector<size_t> heldByArena; // in malloc_info's order, the main arena first
    uint64_t readings = 0;
    double processCpu = 0; // seconds, user and system
    double guiCpu = 0;     // seconds of the GUI thread
};

long residentKiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long size = 0;
    long resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The arenas one by one, from malloc_info's report: heap 0 is the main arena (the GUI thread's),
// the others are those of other threads.
void readArenas(Sample& s) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* f = open_memstream(&text, &length);
    if (!f)
        return;
    malloc_info(0, f);
    std::fclose(f);
    const std::string report(text, length);
    std::free(text);
    size_t at = 0;
    for (;;) {
        const size_t heap = report.find("<heap nr=\"", at);
        if (heap == std::string::npos)
            break;
        const size_t end = report.find("</heap>", heap);
        const std::string part = report.substr(heap, end - heap);
        const bool main = part.compare(0, 12, "<heap nr=\"0\"") == 0;
        const auto sizeAfter = [&](const char* tag) -> size_t {
            const size_t t = part.find(tag);
            if (t == std::string::npos)
                return 0;
            const size_t v = part.find("size=\"", t);
            return v == std::string::npos ? 0 : std::strtoull(part.c_str() + v + 6, nullptr, 10);
        };
        const size_t held = sizeAfter("<system type=\"current\"");
        const size_t spare = sizeAfter("<total type=\"fast\"") + sizeAfter("<total type=\"rest\"");
        s.heldByArena.push_back(held);
        (main ? s.mainHeld : s.otherHeld) += held;
        (main ? s.mainFree : s.otherFree) += spare;
        at = end;
    }
}

double seconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Sample sampleNow(const QuorvellaneSwitch& q) {
    Sample s;
    s.rssKiB = residentKiB();
    const struct mallinfo2 m = mallinfo2();
    s.heapInUse = m.uordblks;
    s.arena = m.arena;
    s.mmapped = m.hblkhd;
    readArenas(s);
    s.readings = q.clarityPostStats().readings;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    s.processCpu = seconds(u);
    getrusage(RUSAGE_THREAD, &u);
    s.guiCpu = seconds(u);
    return s;
}

// Microseconds of processor time per reading between two samples.
double perReading(double cpuFrom, double cpuTo, uint64_t readingsFrom, uint64_t readingsTo) {
    return readingsTo > readingsFrom ? 1e6 * (cpuTo - cpuFrom) / static_cast<double>(readingsTo - readingsFrom)
                                     : 0.0;
}

// The processor time per reading over minutes [first, last] (1-based, inclusive) of the samples,
// where samples[0] is the start.
double perReadingOver(const std::vector<Sample>& samples, size_t first, size_t last) {
    return perReading(samples[first - 1].processCpu, samples[last].processCpu, samples[first - 1].readings,
                      samples[last].readings);
}

std::vector<float> humPattern() {
    std::vector<float> readings;
    for (int i = 0; i < 100; ++i)
        readings.push_back(i < 30 ? 0.78f + static_cast<float>(i % 3) * 0.02f
                                  : 0.18f + static_cast<float>(i % 4) * 0.02f);
    return readings;
}

struct Options {
    bool strict = false;
    int minutes = 60;
    double rate = 500;
    int sampleSeconds = 60;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            o.strict = true;
        else if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            o.minutes = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            o.rate = std::max(1.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--sample-seconds") == 0 && i + 1 < argc)
            o.sampleSeconds = std::max(1, std::atoi(argv[++i]));
    }
    return o;
}

void printMinute(size_t minute, const Sample& before, const Sample& now, const CalibrationPanelView& cal) {
    std::printf("  %4zu %9ld %10zu %10zu %9zu %8zu/%-7zu %8zu/%-7zu %11llu %9.2f %9.2f %7zu %9zu %5zu\n", minute,
                now.rssKiB, now.heapInUse / 1024, now.arena / 1024, now.mmapped / 1024, now.mainHeld / 1024,
                now.mainFree / 1024, now.otherHeld / 1024, now.otherFree / 1024,
                static_cast<unsigned long long>(now.readings),
                perReading(before.processCpu, now.processCpu, before.readings, now.readings),
                perReading(before.guiCpu, now.guiCpu, before.readings, now.readings),
                cal.historyChart()->history().window().size(), cal.historyChart()->history().recording().size(),
                cal.humLog()->log().hums().size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const bench::PrivateHome home;
    const Options options = parse(argc, argv);
    bench::prepareWizardProcess();
    QApplication app(argc, argv);
    bench::BenchWizard wizard;
    FakeQuorvellane& device = wizard.device;
    AppDelegate& delegate = wizard.delegate;
    QuorvellaneSwitch& q = delegate.quorvellane();
    auto* cal = wizard.toCalibrationPage("bench_endurance");
    if (!cal)
        return 1;

    using PS = QuorvellaneSwitch::PollingState;
    device.setStreamRate(options.rate);
    device.setClaritySequence(humPattern());
    cal->clarityButton()->click();
    if (!runUntil([&] { return q.pollingState() == PS::clarity; }, 5000)) {
        std::fprintf(stderr, "bench_endurance: the clarity readings did not start\n");
        return 1;
    }

    std::printf("bench_endurance: %d minutes of %d s, clarity readings at %g/s on the calibration page\n",
                options.minutes, options.sampleSeconds, options.rate);
    std::printf("  %4s %9s %10s %10s %9s %16s %16s %11s %9s %9s %7s %9s %5s\n", "min", "RSS KiB", "heap KiB",
                "arena KiB", "mmap KiB", "main held/free", "others held/free", "readings", "us/read", "GUI us/r", "window", "recording", "hums");
    std::vector<Sample> samples{sampleNow(q)};
    for (int minute = 1; minute <= options.minutes; ++minute) {
        // The event loop as the application runs it, sleeping when there is nothing to do.
        QEventLoop loop;
        QTimer::singleShot(options.sampleSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        samples.push_back(sampleNow(q));
        printMinute(static_cast<size_t>(minute), samples[samples.size() - 2], samples.back(), *cal);
        if (q.pollingState() != PS::clarity) {
            std::fprintf(stderr, "bench_endurance: the clarity readings stopped in minute %d\n", minute);
            return 1;
        }
    }

    bool met = true;
    const size_t last = samples.size() - 1;
    if (last >= 3) {
        const Sample& base = samples[2];
        const Sample& end = samples[last];
        long rssMax = 0;
        for (size_t i = 2; i <= last; ++i)
            rssMax = std::max(rssMax, samples[i].rssKiB);
        const long rssGrowth = end.rssKiB - base.rssKiB;
        const long heapGrowth = static_cast<long>(end.heapInUse / 1024) - static_cast<long>(base.heapInUse / 1024);
        const long arenaGrowth = static_cast<long>(end.arena / 1024) - static_cast<long>(base.arena / 1024);
        const bool rssMet = rssGrowth <= 1024;
        std::printf("  RSS growth after minute 2:        %7ld KiB (highest %ld KiB above)   (target <= 1024 KiB) %s\n",
                    rssGrowth, rssMax - base.rssKiB, rssMet ? "ok" : "MISSED");
        std::printf("  heap in use growth after minute 2: %7ld KiB\n", heapGrowth);
        std::printf("  arenas held after minute 2 -> at the end (KiB, the main arena first):");
        for (size_t i = 0; i < std::max(base.heldByArena.size(), end.heldByArena.size()); ++i) {
            const auto at = [i](const Sample& x) { return i < x.heldByArena.size() ? x.heldByArena[i] / 1024 : 0; };
            std::printf(" %zu->%zu", at(base), at(end));
        }
        std::printf("\n");
        std::printf("  arena growth after minute 2:       %7ld KiB\n", arenaGrowth);
        const size_t baseTo = std::min<size_t>(10, last);
        const size_t lastFrom = last >= 10 ? last - 9 : 1;
        const double early = perReadingOver(samples, 3, baseTo);
        const double late = perReadingOver(samples, lastFrom, last);
        const bool cpuMet = early <= 0 || late <= 1.2 * early;
        std::printf("  processor per reading, minutes 3-%zu: %.2f us, minutes %zu-%zu: %.2f us (%.2fx; target <= "
                    "1.2x) %s\n",
                    baseTo, early, lastFrom, last, late, early > 0 ? late / early : 0.0, cpuMet ? "ok" : "MISSED");
        if (last < 20)
            std::printf("  (with fewer than 20 minutes the two spans overlap)\n");
        met = rssMet && cpuMet;
    } else {
        std::printf("  (at least 3 minutes are needed for the growth and the processor comparison)\n");
    }
    const QuorvellaneSwitch::ClarityPostStats stats = q.clarityPostStats();
    std::printf("  posts to the GUI thread %llu, readings replaced before shown %llu, most pending %llu\n",
                static_cast<unsigned long long>(stats.posts), static_cast<unsigned long long>(stats.replaced),
                static_cast<unsigned long long>(stats.maxPending));

    cal->clarityButton()->click();
    runUntil([&] { return !cal->workerInTransition() && q.pollingState() == PS::none; }, 5000);
    delegate.applicationShouldTerminate();
    runUntil([&] { return delegate.shutDownFinished(); }, 10000);
    return options.strict && !met ? 1 : 0;
}
