// A device on a pseudo-terminal whose clarity stream keeps an exact rate, also above the 1,000
// frames a second that the simulated device's millisecond wake-ups allow, for measuring what a
// whole client of the line costs per reading (quorvellane-cli monitor clarity, a pyserial loop):
//   qv_rate_device RATE
// prints the slave node, answers every command as the simulated device's state does, and streams
// while a 't' command with channel 2 asked for it, until SIGINT or SIGTERM; then prints how many
// stream frames it wrote. Single-threaded; frames are written on time (behind by at most a few,
// which then go out together), never piled up while the client does not read.
#include "FakeDeviceState.h"
#include "FrameSplitter.h"
#include "PseudoTerminal.h"
#include "QuorvellaneCommandProtocol.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

volatile sig_atomic_t stopRequested = 0;

void onStop(int) {
    stopRequested = 1;
}

Bytes frameOf(uint8_t kind, uint8_t type, const Bytes& payload) {
    Bytes frame = QuorvellaneCommandProtocol::addHeader(payload, type, false);
    frame[0] = kind;
    return frame;
}

// Writes what the line takes; a client that does not read loses the rest, as on the device.
void send(int master, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::atof(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: qv_rate_device RATE\n");
        return 2;
    }
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 / std::atof(argv[1])));
    struct sigaction action {};
    action.sa_handler = onStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        PseudoTerminal line;
        line.open();
        std::printf("%s\n", line.slavePath().c_str());
        std::fflush(stdout);
        FakeDeviceState state;
        state.clarityMode = FakeDeviceState::ClarityMode::Generated;
        FrameSplitter splitter;
        unsigned long long frames = 0;
        Clock::time_point next = Clock::time_point::max();
        while (!stopRequested) {
            auto now = Clock::now();
            if (state.streaming && now >= next) {
                Bytes burst;
                for (int i = 0; i < 8 && now >= next; ++i, next += period, ++frames) {
                    const Bytes frame = frameOf('r', 't', state.clarityReading(now));
                    burst.insert(burst.end(), frame.begin(), frame.end());
                }
                if (now >= next)
                    next = now + period; // too far behind: no pile-up
                send(line.master(), burst);
            }
            now = Clock::now();
            const auto wait = state.streaming ? std::max<Clock::duration>(next - now, Clock::duration{0})
                                              : Clock::duration(std::chrono::milliseconds(100));
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            pollfd fd{line.master(), POLLIN, 0};
            if (::ppoll(&fd, 1, &timeout, nullptr) <= 0 || !(fd.revents & POLLIN))
                continue;
            uint8_t buffer[512];
            const ssize_t n = ::read(line.master(), buffer, sizeof buffer);
            if (n <= 0)
                continue;
            now = Clock::now();
            for (const Bytes& frame : splitter.feed(buffer, static_cast<size_t>(n), now)) {
                if (frame.size() < 4 || frame[0] != 'c')
                    continue;
                Bytes payload;
                FakeDeviceState::StreamChange change = FakeDeviceState::StreamChange::None;
                const bool accepted = state.respond(frame[2], frame.data() + 4, frame.size() - 4, payload, now, change);
                send(line.master(), accepted ? frameOf('r', frame[2], payload) : frameOf('e', frame[2], {}));
                if (change == FakeDeviceState::StreamChange::Started)
                    next = now + period;
                else if (change == FakeDeviceState::StreamChange::Stopped)
                    next = Clock::time_point::max();
            }
        }
        std::printf("streamed %llu frames\n", frames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv_rate_device: %s\n", e.what());
        return 1;
    }
    return 0;
}
