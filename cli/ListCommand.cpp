/*
 * Discovery and identification run on the background task, then the results are posted to the main
 * thread, where report() prints them and picks the exit status.
 */
#include "ListCommand.h"

#include "ConsoleOutput.h"
#include "DongleDiscovery.h"
#include "FoundDongle.h"
#include "PrintableText.h"
#include "QuorvellaneSwitch.h"

#include <memory>

std::string ListCommand::noDongleText(const DiscoveryResult& found) {
    return QuorvellaneSwitch::noDongleText(found);
}

std::string ListCommand::lineOf(const FoundDongle& dongle) {
    // The dash keeps the third field filled, so a line splits into path, version and serial number
    // even for a dongle without one.
    return dongle.path + '\t' + PrintableText::escaped(dongle.version) + '\t' +
           (dongle.serialNumber && !dongle.serialNumber->empty() ? PrintableText::escaped(*dongle.serialNumber)
                                                                  : std::string("-"));
}

void ListCommand::start() {
    // Discovery probes every candidate and waits up to the read time-out for each, and sysfs is read
    // for each dongle: background work.
    _device.runInBackground([this] {
        // Shared pointers captured by value keep both results alive until report() runs, which can
        // be after this task has returned.
        auto found = std::make_shared<DiscoveryResult>(_device.listDevices());
        auto dongles = std::make_shared<std::vector<FoundDongle>>(_device.identify(*found));
        _device.mainQueue().post([this, found, dongles] { report(*found, *dongles); });
    });
}

void ListCommand::report(const DiscoveryResult& found, const std::vector<FoundDongle>& dongles) {
    // An interrupt during discovery takes effect only here, before any line is printed; SIGINT (2)
    // gives status 130.
    if (interrupted()) {
        finish(interruptedStatus(signalNumber()));
        return;
    }
    if (found.paths.empty()) {
        fail(noDongleText(found), "");
        return;
    }
    for (const FoundDongle& dongle : dongles) {
        // The first failed write ends the listing with status 1; lines already printed stay.
        if (!ConsoleOutput::result(lineOf(dongle))) {
            ConsoleOutput::message("Could not write to standard output.");
            finish(1);
            return;
        }
    }
    finish(0);
}
