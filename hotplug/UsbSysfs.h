#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the USB device behind a serial node says about itself.
struct UsbFacts {
    std::string ttyName;         // the node's kernel name, e.g. "ttyACM0"
    std::string deviceDirectory; // the USB device's directory in sysfs
    // idVendor and idProduct; absent unless exactly four hex digits.
    std::optional<uint16_t> vendorId;
    std::optional<uint16_t> productId;
    // The device's strings; absent when the device has none, or when they are empty or hold
    // control characters.
    std::optional<std::string> serialNumber;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    // The stable name of the node: the entry of <dev root>/serial/by-id/ that leads to it (the first
    // in name order when several do).
    std::optional<std::string> byIdPath;
};

struct UsbLookup {
    std::optional<UsbFacts> usb; // nothing: there is no USB device behind the node
    std::string reason;          // why not, for the log; empty when found
};

// Finds the USB device behind a tty node in sysfs. The node may be a link (such as a name under
// /dev/serial/by-id/); it is resolved to the node itself. A node right in the dev root is found by
// its name as <sys>/class/tty/<name>; a character device anywhere else (or one whose name sysfs
// does not know) by its device number as <sys>/dev/char/<major>:<minor>; what that number leads to
// must be listed in <sys>/class/tty (a USB keyboard's hidraw node has a USB device too, and is no
// tty: it gives nothing). The tty's `device` is
// the interface or port the driver bound to; the USB device is the first directory from there up
// that has idVendor or idProduct. A pseudo-terminal, a virtual console or a built-in UART has no
// USB device: the lookup then gives nothing and a reason.
//
// It only reads files; an object may be used from any number of threads at once.
class UsbSysfs {
public:
    explicit UsbSysfs(std::string sysRoot = "/sys", std::string devRoot = "/dev");

    UsbLookup lookup(const std::string& node) const;

    // The value of an idVendor or idProduct file: exactly four hex digits and an optional newline.
    static std::optional<uint16_t> parseUsbId(const std::string& text);
    // The text of a string file without its trailing newline; nothing when that is empty or holds
    // a control character.
    static std::optional<std::string> parseUsbString(const std::string& text);

private:
    std::optional<std::filesystem::path> classDirectoryByName(const std::filesystem::path& node) const;
    std::optional<std::filesystem::path> classDirectoryByNumber(const std::filesystem::path& node) const;
    // Whether a class directory is the entry of a tty: <sys>/class/tty/<its name> leads to it.
    bool isTty(const std::filesystem::path& classDirectory) const;
    std::optional<std::filesystem::path> usbDeviceDirectory(const std::filesystem::path& start) const;
    std::optional<std::string> byIdLink(const std::filesystem::path& node) const;
    static UsbFacts readFacts(const std::filesystem::path& usbDevice);

    std::filesystem::path _sysRoot;
    std::filesystem::path _devRoot;
};
