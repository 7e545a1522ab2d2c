/*
 * Runs discovery on the switch's background task and posts the result to the main queue, where
 * report() prints the paths and ends the command.
 */
#include "ListCommand.h"

#include "ConsoleOutput.h"
#include "DongleDiscovery.h"
#include "QuorvellaneSwitch.h"

#include <memory>

std::string ListCommand::noDongleText(const DiscoveryResult& found) {
    return QuorvellaneSwitch::noDongleText(found);
}

void ListCommand::start() {
    // Discovery probes every candidate and waits up to the read time-out for each: background work.
    _device.runInBackground([this] {
        // Shared ownership keeps the result alive until report() has run, after this task has
        // ended.
        auto found = std::make_shared<DiscoveryResult>(_device.listDevices());
        _device.mainQueue().post([this, found] { report(*found); });
    });
}

void ListCommand::report(const DiscoveryResult& found) {
    // An interrupt during discovery takes effect only here: any paths found are dropped, and
    // SIGINT, number 2, gives status 130.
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
