// The backup before programming, measured against the fake device: a programming run's fresh read
// of the settings the device holds with the backup written from it, against the same read alone.
// The step before programming ends each run before its first command (its problem stops the run),
// so that only the read and the file are timed. The device holds other settings each run, so that
// every backup is written (and from the 21st on the oldest one is removed, as in use).
//
// Prints the median and the worst of each and the difference, and PASS when the file adds at most
// 50 ms, by the median and by the worst of the file's own time; else FAIL and status 1.
#include "BackupStore.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "QuorvellaneSwitch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int runs = 30;
constexpr double limitMs = 50.0;

// Runs the programming on a background task while the GUI thread's events run.
void programOnce(QuorvellaneSwitch& sw) {
    std::atomic<bool> done{false};
    sw.runInBackground([&] {
        sw.commitSettingsToDevice();
        done.store(true);
    });
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(20us);
    }
    sw.mainQueue().drain();
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double worst(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DiagnosticLog::setSink(DiagnosticLog::discard());

    char pattern[] = "/tmp/qv-backup-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(pattern) / "backups";

    FakeQuorvellane fake;
    fake.start();
    QuorvellaneSwitch sw;
    sw.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
    {
        std::atomic<int> connected{-1};
        sw.runInBackground([&] { connected.store(sw.connect() ? 1 : 0); });
        while (connected.load() == -1)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (connected.load() != 1) {
            std::fprintf(stderr, "could not connect to the fake device\n");
            return 1;
        }
    }

    BackupStore store(folder);
    const Problem stop{.kind = Problem::Kind::lostConnection};
    std::vector<double> readAlone, readAndBackup, fileAlone;
    int written = 0;
    for (int run = 0; run < runs; ++run) {
        DeviceSettings held = fake.settings();
        held.apThreshold = held.siThreshold = 0.2f + 0.01f * static_cast<float>(run);
        fake.setSettings(held);

        // The read alone: the step takes what was read and stops the run.
        Clock::time_point begin = Clock::now();
        Clock::time_point read{};
        sw.setBeforeProgramming([&](const HeldSettings&) -> std::optional<Problem> {
            read = Clock::now();
            return stop;
        });
        programOnce(sw);
        readAlone.push_back(milliseconds(read - begin));

        // The read and the backup written from it.
        Clock::time_point fileBegin{}, fileEnd{};
        bool ok = false;
        begin = Clock::now();
        sw.setBeforeProgramming([&](const HeldSettings& h) -> std::optional<Problem> {
            fileBegin = Clock::now();
            const BackupOutcome outcome = store.write(h.device.value_or(FoundDongle{}), h.settings, h.adjustments);
            fileEnd = Clock::now();
            ok = !outcome.problem && outcome.written;
            return stop;
        });
        programOnce(sw);
        if (!ok) {
            std::fprintf(stderr, "run %d: the backup was not written\n", run);
            return 1;
        }
        ++written;
        readAndBackup.push_back(milliseconds(fileEnd - begin));
        fileAlone.push_back(milliseconds(fileEnd - fileBegin));
    }
    sw.setBeforeProgramming({});
    sw.disconnect(false);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);

    const double added = median(readAndBackup) - median(readAlone);
    std::printf("The backup before programming, %d runs against the fake device (%d backups written, "
                "%zu kept)\n",
                runs, written, BackupStore::keptPerDevice);
    std::printf("  fresh read alone:         median %7.2f ms, worst %7.2f ms\n", median(readAlone), worst(readAlone));
    std::printf("  fresh read and backup:    median %7.2f ms, worst %7.2f ms\n", median(readAndBackup),
                worst(readAndBackup));
    std::printf("  the backup adds:          median %7.2f ms (difference of the medians)\n", added);
    std::printf("  the file's own time:      median %7.2f ms, worst %7.2f ms\n", median(fileAlone), worst(fileAlone));
    const bool pass = added <= limitMs && median(fileAlone) <= limitMs && worst(fileAlone) <= limitMs;
    std::printf("%s: the file adds at most %.0f ms (median and worst)\n", pass ? "PASS" : "FAIL", limitMs);
    return pass ? 0 : 1;
}
