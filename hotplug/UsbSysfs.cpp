/*
 * Turns a tty node's path into the facts of the USB device behind it, by resolving links and
 * reading small attribute files. lookup() drives it in stages: the resolved node gives a class
 * directory, that gives the driver's device directory, and a climb from there gives the directory
 * whose attributes are read. A stage that finds nothing ends the lookup with a reason, while a
 * missing attribute only leaves its field empty. Paths are made canonical before they are
 * compared, since the comparisons work on path components and not on files.
 */
#include "UsbSysfs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A sysfs attribute holds a page at most; a USB string descriptor is far shorter.
constexpr size_t MaxAttributeSize = 4096;

// The whole content of a small file; nothing when it is missing, unreadable or too long.
std::optional<std::string> readAttribute(const fs::path& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a link as the last
    // component.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    std::array<char, 512> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Three cases end here: end of file (n is 0) gives the content, while a read error or
        // excess length gives nothing. Exactly 4096 bytes still pass; one more is refused, never
        // cut short.
        if (n <= 0 || content.size() + static_cast<size_t>(n) > MaxAttributeSize) {
            ::close(fd);
            return n == 0 ? std::optional<std::string>(content) : std::nullopt;
        }
        content.append(buffer.data(), static_cast<size_t>(n));
    }
}

std::string withoutNewline(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Whether `path` lies in `root` or is `root` (both canonical).
bool isWithin(const fs::path& path, const fs::path& root) {
    // Compares whole components, so /sys2/x is not within /sys although the text begins alike.
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

UsbLookup noUsb(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

} // namespace

UsbSysfs::UsbSysfs(std::string sysRoot, std::string devRoot)
    : _sysRoot(std::move(sysRoot)), _devRoot(std::move(devRoot)) {}

std::optional<uint16_t> UsbSysfs::parseUsbId(const std::string& text) {
    const std::string digits = withoutNewline(text);
    // Four hex digits reach at most 0xffff, so the sum below cannot overflow uint16_t.
    if (digits.size() != 4)
        return std::nullopt;
    uint16_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // For "0a1F" the value runs 0, 10, 161, 2591, which is 0x0a1f.
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return value;
}

std::optional<std::string> UsbSysfs::parseUsbString(const std::string& text) {
    std::string value = withoutNewline(text);
    if (value.empty())
        return std::nullopt;
    for (const char c : value) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return std::nullopt;
    }
    return value;
}

UsbLookup UsbSysfs::lookup(const std::string& node) const {
    std::error_code error;
    // Both the parent comparison in classDirectoryByName() and the path comparison in byIdLink()
    // need the resolved node.
    const fs::path real = fs::canonical(node, error);
    if (error)
        return noUsb("cannot look at " + node + ": " + error.message());
    std::optional<fs::path> classDirectory = classDirectoryByName(real);
    if (!classDirectory)
        classDirectory = classDirectoryByNumber(real);
    if (!classDirectory)
        return noUsb(node + " is no tty known to sysfs");
    if (!isTty(*classDirectory))
        return noUsb(node + " is no tty: its entry in sysfs is not under class/tty");
    const std::string ttyName = classDirectory->filename().string();
    // Resolving the link here lets usbDeviceDirectory() climb the real device tree; the parents of
    // the unresolved path would be class directories.
    const fs::path device = fs::canonical(*classDirectory / "device", error);
    if (error)
        return noUsb(ttyName + " has no device in sysfs");
    const std::optional<fs::path> usbDevice = usbDeviceDirectory(device);
    if (!usbDevice)
        return noUsb(ttyName + " has no USB device");
    UsbFacts facts = readFacts(*usbDevice);
    facts.ttyName = ttyName;
    facts.byIdPath = byIdLink(real);
    return {std::move(facts), {}};
}

std::optional<fs::path> UsbSysfs::classDirectoryByName(const fs::path& node) const {
    std::error_code error;
    const fs::path devRoot = fs::canonical(_devRoot, error);
    // A node in a subdirectory, such as /dev/pts/3, must not be looked up by its bare name "3".
    if (error || node.parent_path() != devRoot)
        return std::nullopt;
    fs::path classDirectory = _sysRoot / "class" / "tty" / node.filename();
    if (!fs::is_directory(classDirectory, error))
        return std::nullopt;
    return classDirectory;
}

std::optional<fs::path> UsbSysfs::classDirectoryByNumber(const fs::path& node) const {
    struct stat st {};
    // Block devices have a numbering of their own, so only a character device may be looked up
    // under dev/char.
    if (::stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    const std::string number = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    std::error_code error;
    // The link is named by number, such as 4:64; its target ends in the kernel name, which
    // lookup() takes as ttyName and isTty() looks up.
    fs::path classDirectory = fs::canonical(_sysRoot / "dev" / "char" / number, error);
    if (error || !fs::is_directory(classDirectory, error))
        return std::nullopt;
    return classDirectory;
}

bool UsbSysfs::isTty(const fs::path& classDirectory) const {
    std::error_code error;
    const fs::path listed = fs::canonical(_sysRoot / "class" / "tty" / classDirectory.filename(), error);
    if (error)
        return false;
    const fs::path entry = fs::canonical(classDirectory, error);
    // An equal name is not enough: both paths must resolve to the same directory.
    return !error && entry == listed;
}

std::optional<fs::path> UsbSysfs::usbDeviceDirectory(const fs::path& start) const {
    std::error_code error;
    const fs::path sysRoot = fs::canonical(_sysRoot, error);
    if (error)
        return std::nullopt;
    // The climb stops below the sysfs root. From a start of .../1-2/1-2:1.0 without ID files it
    // goes on to .../1-2 and returns that if either file is there.
    for (fs::path at = start; isWithin(at, sysRoot) && at != sysRoot; at = at.parent_path()) {
        if (fs::exists(at / "idVendor", error) || fs::exists(at / "idProduct", error))
            return at;
        if (at == at.parent_path())
            break;
    }
    return std::nullopt;
}

UsbFacts UsbSysfs::readFacts(const fs::path& usbDevice) {
    UsbFacts facts;
    facts.deviceDirectory = usbDevice.string();
    // An unreadable attribute and one that fails to parse end alike, with the field left empty.
    const auto text = [&usbDevice](const char* name) { return readAttribute(usbDevice / name); };
    if (const auto vendor = text("idVendor"))
        facts.vendorId = parseUsbId(*vendor);
    if (const auto productId = text("idProduct"))
        facts.productId = parseUsbId(*productId);
    if (const auto serial = text("serial"))
        facts.serialNumber = parseUsbString(*serial);
    if (const auto manufacturer = text("manufacturer"))
        facts.manufacturer = parseUsbString(*manufacturer);
    if (const auto product = text("product"))
        facts.product = parseUsbString(*product);
    return facts;
}

std::optional<std::string> UsbSysfs::byIdLink(const fs::path& node) const {
    // Another node of the same character device (a copy made with mknod) counts as the same node.
    struct stat nodeStat {};
    const bool nodeIsDevice = ::stat(node.c_str(), &nodeStat) == 0 && S_ISCHR(nodeStat.st_mode);
    std::error_code error;
    std::set<std::string> names; // in name order
    const fs::path byId = _devRoot / "serial" / "by-id";
    fs::directory_iterator walk(byId, error);
    // A missing by-id directory sets the error and skips the loop; an error midway keeps the names
    // gathered so far.
    for (const fs::directory_iterator end; !error && walk != end; walk.increment(error))
        names.insert(walk->path().filename().string());
    for (const std::string& name : names) {
        const fs::path link = byId / name;
        struct stat linkStat {};
        const bool sameDevice = nodeIsDevice && ::stat(link.c_str(), &linkStat) == 0 &&
                                S_ISCHR(linkStat.st_mode) && linkStat.st_rdev == nodeStat.st_rdev;
        // The path comparison still serves when the node is no character device or its stat
        // failed. A dangling link resolves to an empty path and so matches nothing.
        if (sameDevice || fs::canonical(link, error) == node)
            return link.string();
    }
    return std::nullopt;
}
