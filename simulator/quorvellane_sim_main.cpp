// quorvellane-sim: a fake Quorvellane behind a pseudo-terminal, for trying the wizard or the
// command-line tool without the hardware. Prints the slave node's path and the link's path (one
// per line), then serves until SIGINT or SIGTERM.

#include "CueScript.h"
#include "FakeQuorvellane.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Differs from the 1 returned when an exception ends the run, so a calling script can tell a bad
// command line from a failed start.
constexpr int ExitUsage = 2;

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: quorvellane-sim [options]\n"
                 "Plays a Quorvellane device and its dongle on a pseudo-terminal until interrupted.\n"
                 "Prints the slave node's path, then the path of the link that discovery finds.\n"
                 "\n"
                 "  --dir DIR        put the link in DIR (default: a new temporary directory)\n"
                 "  --name NAME      name of the link (default: %s-fake0)\n"
                 "  --version TEXT   version text the device announces (default: Quorvellane 1.1)\n"
                 "  --link-down      report the link as down (status 0)\n"
                 "  --bluetooth      report the Bluetooth radio protocol\n"
                 "  --silent         answer nothing\n"
                 "  --script FILE    hum on cue as FILE says, from the start (- : as lines come on\n"
                 "                   standard input); the device is quiet between and after cues\n"
                 "  --help           show this text\n"
                 "\n"
                 "A script has one cue a line: 'hum SECONDS', 'quiet SECONDS' or 'noise SECONDS'\n"
                 "(seconds with a point, e.g. hum 0.4; noise stays below a hum, with short spikes).\n"
                 "Blank lines and '#' comments are skipped. A bad line in FILE is an error before\n"
                 "anything starts (exit 2); on standard input it is reported and skipped. A hum's\n"
                 "clarity is about 0.75, quiet about 0.15; the last-hum-duration answer is the\n"
                 "time the last hum stayed above the device's AP threshold, in 40 ms counts.\n"
                 "Without a script the clarity is a slow wave and the last-hum-duration answers\n"
                 "cycle: no hum 25 times, then 20, 55 and 30 counts 75 times each.\n",
                 FakeQuorvellane::defaultPrefix().c_str());
}

struct Options {
    std::string dir;
    std::string name;
    std::optional<std::string> version;
    std::optional<std::string> script;
    bool linkDown = false;
    bool bluetooth = false;
    bool silent = false;
    bool help = false;
};

// Returns false (after printing why) on a usage error.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quorvellane-sim: %s needs a value\n", arg.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--dir") {
            if (!value(options.dir) || options.dir.empty())
                return false;
        } else if (arg == "--name") {
            if (!value(options.name) || options.name.empty())
                return false;
        } else if (arg == "--version") {
            std::string text;
            if (!value(text))
                return false;
            options.version = text;
        } else if (arg == "--script") {
            std::string path;
            if (!value(path) || path.empty())
                return false;
            options.script = path;
        } else if (arg == "--link-down") {
            options.linkDown = true;
        } else if (arg == "--bluetooth") {
            options.bluetooth = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            std::fprintf(stderr, "quorvellane-sim: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Reads the script in `path` whole; false (after saying why) when it cannot be read or has a bad
// line. Only regular files and pipes are taken.
bool readScript(const std::string& path, std::vector<Cue>& cues) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::fprintf(stderr, "quorvellane-sim: %s: %s\n", path.c_str(), std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        std::fprintf(stderr, "quorvellane-sim: %s: not a file\n", path.c_str());
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    const int readError = n < 0 ? errno : 0;
    ::close(fd);
    if (readError != 0) {
        std::fprintf(stderr, "quorvellane-sim: %s: %s\n", path.c_str(), std::strerror(readError));
        return false;
    }
    bool good = true;
    size_t number = 0;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const CueLine line = CueScript::parseLine(std::string_view(text).substr(from, end - from));
        ++number;
        if (line.result == CueLine::Result::bad) {
            std::fprintf(stderr, "quorvellane-sim: %s: %s\n", path.c_str(),
                         CueScript::lineError(number, line).c_str());
            good = false;
        } else if (line.result == CueLine::Result::cue) {
            cues.push_back(line.cue);
        }
        from = end + 1;
    }
    return good;
}

// Cues each line of standard input as it comes, until its end or until `stop`; a bad line is said
// on standard error and skipped.
void cueFromInput(FakeQuorvellane& fake, const std::atomic<bool>& stop) {
    std::string pending;
    size_t number = 0;
    auto take = [&](std::string_view text) {
        const CueLine line = CueScript::parseLine(text);
        ++number;
        if (line.result == CueLine::Result::cue)
            fake.cue(line.cue);
        else if (line.result == CueLine::Result::bad)
            std::fprintf(stderr, "quorvellane-sim: standard input: %s, skipped\n",
                         CueScript::lineError(number, line).c_str());
    };
    while (!stop.load()) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break; // the end of the input (or a failing one): the device goes on serving
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            take(std::string_view(pending).substr(0, end));
    }
    if (!pending.empty() && !stop.load())
        take(pending);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        printUsage(stderr);
        return ExitUsage;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    const bool fromInput = options.script && *options.script == "-";
    std::vector<Cue> scriptCues;
    if (options.script && !fromInput && !readScript(*options.script, scriptCues))
        return ExitUsage;

    // Block the stop signals before the server thread starts, so that it inherits the mask and
    // the main thread alone takes them, synchronously, with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        FakeQuorvellane fake(options.dir, options.name);
        if (options.version)
            fake.setVersionText(*options.version);
        fake.setLinkDown(options.linkDown);
        fake.setBluetooth(options.bluetooth);
        fake.setSilent(options.silent);
        if (options.script)
            fake.setQuietClarity();
        else
            fake.setHumLengths(FakeQuorvellane::demoHumLengths(), true);
        fake.start();
        for (const Cue& cue : scriptCues)
            fake.cue(cue);
        std::printf("%s\n%s\n", fake.slavePath().c_str(), fake.linkPath().c_str());
        std::fflush(stdout);

        std::atomic<bool> stopInput{false};
        std::thread input;
        if (fromInput)
            input = std::thread([&] { cueFromInput(fake, stopInput); });
        int signal = 0;
        sigwait(&stopSignals, &signal);
        stopInput.store(true);
        if (input.joinable())
            input.join();
        fake.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvellane-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
