#include "ListCommand.h"

#include "ConsoleOutput.h"
#include "DongleDiscovery.h"
#include "QuorvellaneSwitch.h"

#include <memory>

std::string ListCommand::noDongleText(const DiscoveryResult& found) {
    std::string reasons;
    for (const DiscoveryCandidateFailure& failure : found.unopenable) {
        std::string line;
        if (failure.reason == OpenFailure::busy)
            line = failure.path +
                   " is in use by another program. If it is the dongle, close that program and try again.";
        else if (failure.reason == OpenFailure::permissionDenied)
            line = "Permission to open " + failure.path +
                   " was denied. Add your user to the group that owns it (usually dialout) and log in again.";
        else
            continue;
        reasons += reasons.empty() ? "" : "\n";
        reasons += line;
    }
    std::string text =
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";
    if (!reasons.empty())
        text += "\n\n" + reasons;
    return text;
}

void ListCommand::start() {
    // Discovery probes every candidate and waits up to the read time-out for each: background work.
    _device.runInBackground([this] {
        auto found = std::make_shared<DiscoveryResult>(_device.listDevices());
        _device.mainQueue().post([this, found] { report(*found); });
    });
}

void ListCommand::report(const DiscoveryResult& found) {
    if (interrupted()) {
        finish(interruptedStatus(signalNumber()));
        return;
    }
    if (found.paths.empty()) {
        fail(noDongleText(found), "");
        return;
    }
    for (const std::string& path : found.paths) {
        if (!ConsoleOutput::result(path)) {
            ConsoleOutput::message("Could not write to standard output.");
            finish(1);
            return;
        }
    }
    finish(0);
}
