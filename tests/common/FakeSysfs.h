#pragma once

// A sysfs tree and a dev tree side by side in a temporary directory, laid out as the kernel lays
// out a CDC-ACM device: the tty under the USB interface, the interface under the USB device, the
// device under its root hub.
#include "TempDir.h"
#include "UsbSysfs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/sysmacros.h>
#include <sys/types.h>

namespace fake_sysfs {

namespace fs = std::filesystem;

inline const std::string HubPath = "devices/pci0000:00/0000:00:14.0/usb1";

inline void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline void link(const fs::path& at, const std::string& target) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
}

using Attributes = std::map<std::string, std::string>;

inline const Attributes AcmDevice = {
    {"idVendor", "2341\n"},
    {"idProduct", "8036\n"},
    {"serial", "QV-0042\n"},
    {"manufacturer", "Quorvellane Labs\n"},
    {"product", "Quorvellane Dongle\n"},
};

// A sysfs tree and a dev tree side by side in a temporary directory.
class FakeTrees {
public:
    FakeTrees() : sys(dir.file("sys")), dev(dir.file("dev")) {
        // The root hub has IDs and a serial of its own: none of them may be taken for the device's.
        for (const auto& [name, content] :
             Attributes{{"idVendor", "1d6b\n"}, {"idProduct", "0002\n"}, {"serial", "0000:00:14.0\n"}})
            writeFile(sys / HubPath / name, content);
        fs::create_directories(dev);
    }

    // A USB device on `port` of the root hub with one ACM interface whose tty is `tty`, and its node
    // <dev>/<tty> (a plain file: only its name matters). Returns the tty's class directory.
    fs::path addUsbTty(const std::string& tty, const std::string& port, const Attributes& attributes) {
        const fs::path device = sys / HubPath / port;
        for (const auto& [name, content] : attributes)
            writeFile(device / name, content);
        const std::string interface = port + ":1.0";
        writeFile(device / interface / "bInterfaceClass", "02\n");
        const fs::path classDevice = device / interface / "tty" / tty;
        writeFile(classDevice / "dev", "166:0\n");
        link(classDevice / "device", "../../../" + interface);
        link(sys / "class/tty" / tty, "../../" + HubPath + "/" + port + "/" + interface + "/tty/" + tty);
        writeFile(dev / tty, "");
        return classDevice;
    }

    // A USB device on `port` with one interface whose character device of class `className` (such as
    // "hidraw", a keyboard's raw node) is `name`; no tty. Returns its class directory.
    fs::path addUsbCharDevice(const std::string& className, const std::string& name, const std::string& port,
                              const Attributes& attributes) {
        const fs::path device = sys / HubPath / port;
        for (const auto& [attribute, content] : attributes)
            writeFile(device / attribute, content);
        const std::string interface = port + ":1.0";
        writeFile(device / interface / "bInterfaceClass", "03\n");
        const fs::path classDevice = device / interface / className / name;
        writeFile(classDevice / "dev", "243:0\n");
        link(classDevice / "device", "../../../" + interface);
        link(sys / "class" / className / name,
             "../../" + HubPath + "/" + port + "/" + interface + "/" + className + "/" + name);
        return classDevice;
    }

    // A tty of a built-in UART: its device is a platform device, with no USB above it.
    void addPlatformTty(const std::string& tty) {
        const fs::path classDevice = sys / "devices/platform/serial8250/tty" / tty;
        writeFile(classDevice / "dev", "4:64\n");
        link(classDevice / "device", "../../../serial8250");
        link(sys / "class/tty" / tty, "../../devices/platform/serial8250/tty/" + tty);
        writeFile(dev / tty, "");
    }

    // <dev>/serial/by-id/<name>, pointing at <dev>/<tty> the way udev makes it.
    std::string addById(const std::string& name, const std::string& tty) {
        const fs::path at = dev / "serial/by-id" / name;
        link(at, "../../" + tty);
        return at.string();
    }

    // <sys>/dev/char/<major>:<minor> for a character device, pointing at a class directory.
    void addDeviceNumber(dev_t number, const fs::path& classDevice) {
        const std::string name = std::to_string(major(number)) + ":" + std::to_string(minor(number));
        link(sys / "dev/char" / name, fs::relative(classDevice, sys / "dev/char").string());
    }

    std::string node(const std::string& tty) const { return (dev / tty).string(); }
    std::string usbDevice(const std::string& port) const {
        return fs::canonical(sys / HubPath / port).string();
    }
    UsbSysfs sysfs() const { return UsbSysfs(sys.string(), dev.string()); }

    TempDir dir{"sysfs"};
    fs::path sys;
    fs::path dev;
};

} // namespace fake_sysfs
