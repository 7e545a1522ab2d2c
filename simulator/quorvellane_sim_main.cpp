// quorvellane-sim: a fake Quorvellane behind a pseudo-terminal, for trying the wizard or the
// command-line tool without the hardware. Prints the slave node's path and the link's path (one
// per line), then serves until SIGINT or SIGTERM.

#include "FakeQuorvellane.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>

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
                 "  --help           show this text\n",
                 FakeQuorvellane::defaultPrefix().c_str());
}

// An empty dir or name means the option was not given, since parse() refuses an empty value for
// either. The version is optional instead, because an empty text is accepted there and must stay
// distinct from no option at all.
struct Options {
    std::string dir;
    std::string name;
    std::optional<std::string> version;
    bool linkDown = false;
    bool bluetooth = false;
    bool silent = false;
    bool help = false;
};

// Returns false (after printing why) on a usage error.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i onto the value, so the loop goes on with the argument after it. Whatever comes
        // next is taken, even if it looks like an option: "--dir --silent" sets dir to "--silent"
        // and leaves silent false.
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
        } else if (arg == "--link-down") {
            options.linkDown = true;
        } else if (arg == "--bluetooth") {
            options.bluetooth = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so an unknown option after --help still ends as a usage error with
            // status 2.
            options.help = true;
        } else {
            std::fprintf(stderr, "quorvellane-sim: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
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
        fake.start();
        std::printf("%s\n%s\n", fake.slavePath().c_str(), fake.linkPath().c_str());
        // Standard output is fully buffered when it is a pipe, and the program waits right after
        // this. Without the flush, a script reading the two paths would get nothing until the
        // simulator ends.
        std::fflush(stdout);

        int signal = 0;
        // Sleeps until one of the two signals is pending. One that arrives during start-up is held
        // back by the mask and ends this wait at once, so the fake is still stopped in order.
        sigwait(&stopSignals, &signal);
        fake.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvellane-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
