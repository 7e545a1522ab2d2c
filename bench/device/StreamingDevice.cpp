// A fake device whose clarity stream runs at a chosen rate, for measuring what a client of the
// line (quorvellane-cli monitor clarity, a pyserial loop) costs per reading:
//   qv_streaming_device RATE [DIR]
// prints the slave node and the link, serves until SIGINT or SIGTERM, then prints how many stream
// frames it queued.
#include "FakeQuorvellane.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <pthread.h>

int main(int argc, char** argv) {
    if (argc < 2 || std::atof(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: qv_streaming_device RATE [DIR]\n");
        return 2;
    }
    const double rate = std::atof(argv[1]);
    const std::string dir = argc > 2 ? argv[2] : "";

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        FakeQuorvellane fake(dir);
        fake.setStreamRate(rate);
        fake.start();
        std::printf("%s\n%s\n", fake.slavePath().c_str(), fake.linkPath().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        const unsigned long long frames = fake.streamedFrames();
        fake.stop();
        std::printf("streamed %llu frames\n", frames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv_streaming_device: %s\n", e.what());
        return 1;
    }
    return 0;
}
