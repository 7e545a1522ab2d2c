#pragma once

#include <optional>
#include <string>

// A dongle that answered discovery, with what tells it apart from another one.
struct FoundDongle {
    std::string path;    // the node discovery opened
    std::string version; // the text its device answered the version query with
    // From sysfs, when the node has a USB device behind it that says so.
    std::optional<std::string> serialNumber;
    std::optional<std::string> byIdPath; // the stable name under /dev/serial/by-id/

    // Whether `other` is the same device: by the USB serial number when both have one (a dongle
    // plugged into another port gets another node), else by the version text and the node.
    bool sameDevice(const FoundDongle& other) const {
        if (serialNumber && other.serialNumber)
            return *serialNumber == *other.serialNumber;
        return version == other.version && path == other.path;
    }

    friend bool operator==(const FoundDongle&, const FoundDongle&) = default;
};
