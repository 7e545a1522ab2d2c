/*
 * Watches one directory for entries whose names begin with a prefix and reports them as events
 * with full paths. The constructor settles on one source, a udev monitor or an inotify watch, with
 * inotify also the fallback when udev cannot be set up. fd() gives the descriptor to wait on and
 * takeEvents() drains whichever source is open. Both readers pass names through record(), which
 * filters them and keeps _known in step with what was reported. Once the inotify watch is lost,
 * _error says why and fd() is -1, but scan() still lists the directory.
 */
#include "NodeWatch.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <libudev.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the directory's own watch listens for. IN_ATTRIB: a node's permissions or owner changed
// (a node whose rights are set after it appears); the SELF events: the directory itself went away.
constexpr uint32_t WatchMask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// With a descriptor open the rescan only backs up the events; without one it is the only way to
// notice a change, hence the shorter interval.
constexpr std::chrono::milliseconds RescanWhileWatching{5000};
constexpr std::chrono::milliseconds RescanWithoutWatch{1000};

// Without trailing slashes, except for the root itself.
std::string withoutTrailingSlash(std::string directory) {
    // The size check keeps the root: "/dev//" becomes "/dev", "//" becomes "/", and an empty
    // string stays empty for openInotify to refuse.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

std::string errorText(int error) {
    // Zero means that no error was recorded, and its system message would read like success.
    return error > 0 ? std::generic_category().message(error) : std::string("no reason given");
}

std::string describeWatchFailure(int error, const std::string& directory) {
    // Serves both inotify calls. ENOSPC gets its own text because the system's message speaks of
    // disk space, and ENOTDIR can occur because the mask holds IN_ONLYDIR.
    switch (error) {
    case ENOENT:
        return directory + " does not exist";
    case ENOTDIR:
        return directory + " is not a directory";
    case EACCES:
        return "no permission to watch " + directory;
    case ENOSPC:
        return "the limit of inotify watches is reached (fs.inotify.max_user_watches)";
    case EMFILE:
        return "the limit of inotify instances or open files is reached (fs.inotify.max_user_instances)";
    default:
        return "cannot watch " + directory + ": " + errorText(error);
    }
}

} // namespace

NodeWatchBackend NodeWatch::chooseBackend(const std::string& directory, bool udevAvailable) {
    // Only the exact directory qualifies: "/dev/" gives udev when it is available, "/dev/serial"
    // gives inotify.
    return withoutTrailingSlash(directory) == "/dev" && udevAvailable ? NodeWatchBackend::udev
                                                                      : NodeWatchBackend::inotify;
}

bool NodeWatch::udevAvailable(const std::string& udevRoot) {
    struct stat st {};
    return ::stat(udevRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

NodeWatch::NodeWatch(std::string directory, std::string prefix, const std::string& udevRoot)
    : _directory(withoutTrailingSlash(std::move(directory))), _prefix(std::move(prefix)) {
    // The parameter has been moved from by now, so only the member holds the directory.
    _backend = chooseBackend(_directory, udevAvailable(udevRoot));
    if (_backend == NodeWatchBackend::udev) {
        _fallbackReason = openUdev(udevRoot);
        if (_fallbackReason)
            _backend = NodeWatchBackend::inotify;
    }
    // A separate test rather than an else, so that a failed openUdev, which has just changed
    // _backend, gets its watch here too. Names found by the first listing go into _known without
    // an event; scan() returns them.
    if (_backend == NodeWatchBackend::inotify)
        openInotify();
    // Listed once the watch is set up, so that nothing falls between the listing and the first event.
    if (!_error)
        _known = scanNames();
}

NodeWatch::~NodeWatch() {
    closeAll();
}

// Returns nothing on success, otherwise the reason for falling back; every failure leaves both
// udev pointers null.
std::optional<std::string> NodeWatch::openUdev(const std::string& udevRoot) {
    // Without a daemon libudev hands out a monitor that never hears anything; /dev is then
    // better watched directly.
    const std::string control = udevRoot + "/control";
    if (::access(control.c_str(), F_OK) != 0)
        return "no udev daemon is listening (" + control + " is missing); watching " + _directory +
               " directly";
    _udev = udev_new();
    if (_udev != nullptr)
        _monitor = udev_monitor_new_from_netlink(_udev, "udev");
    // Also covers a failed udev_new, since the monitor then stays null.
    if (_monitor == nullptr) {
        // Taken before closeAll, whose calls may overwrite errno.
        const int error = errno;
        closeAll();
        return "the udev monitor cannot be opened (" + errorText(error) + "); watching " + _directory +
               " directly";
    }
    // The filter is added before receiving starts, so that events of other subsystems are not
    // queued. The null devtype accepts every kind of tty device.
    int result = udev_monitor_filter_add_match_subsystem_devtype(_monitor, "tty", nullptr);
    if (result >= 0)
        result = udev_monitor_enable_receiving(_monitor);
    // libudev returns negated errno values, so the sign is turned back for the message.
    if (result < 0) {
        closeAll();
        return "the udev monitor cannot be started (" + errorText(-result) + "); watching " + _directory +
               " directly";
    }
    return std::nullopt;
}

void NodeWatch::openInotify() {
    if (_directory.empty()) {
        _error = "no directory to watch";
        return;
    }
    // Non-blocking, because readInotify reads until EAGAIN and would otherwise hang on an empty
    // queue.
    _inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_inotifyFd < 0) {
        _error = describeWatchFailure(errno, _directory);
        return;
    }
    if (::inotify_add_watch(_inotifyFd, _directory.c_str(), WatchMask) < 0) {
        _error = describeWatchFailure(errno, _directory);
        closeAll();
    }
}

// Can be called repeatedly: each handle is reset once released. The monitor is released before the
// context it was made from.
void NodeWatch::closeAll() {
    if (_inotifyFd >= 0)
        ::close(_inotifyFd);
    _inotifyFd = -1;
    if (_monitor != nullptr)
        udev_monitor_unref(_monitor);
    _monitor = nullptr;
    if (_udev != nullptr)
        udev_unref(_udev);
    _udev = nullptr;
}

int NodeWatch::fd() const {
    if (_inotifyFd >= 0)
        return _inotifyFd;
    return _monitor != nullptr ? udev_monitor_get_fd(_monitor) : -1;
}

std::vector<NodeEvent> NodeWatch::takeEvents() {
    std::vector<NodeEvent> events;
    if (_inotifyFd >= 0)
        readInotify(events);
    else if (_monitor != nullptr)
        readUdev(events);
    return events;
}

void NodeWatch::readInotify(std::vector<NodeEvent>& events) {
    // Must hold at least one event with the longest file name, or read fails; the alignment is
    // that of the event structure.
    alignas(inotify_event) char buffer[16 * 1024];
    while (_inotifyFd >= 0) {
        const ssize_t length = ::read(_inotifyFd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && errno != EAGAIN) {
            _error = "the watch on " + _directory + " failed: " + errorText(errno);
            closeAll();
        }
        if (length <= 0)
            return; // drained (or closed just now)
        // directoryGone closes the descriptor in mid-buffer, which ends this loop and the outer
        // one.
        for (ssize_t offset = 0; offset < length && _inotifyFd >= 0;) {
            inotify_event event{};
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event; // NUL-padded to event.len bytes
            // Advanced before the branches, so the continue below cannot repeat an event. For
            // ttyACM0 the name is padded to 16 bytes, a step of 32.
            offset += static_cast<ssize_t>(sizeof event + event.len);
            // Overflow and loss of the directory come without a name, so they are tested before
            // the empty-length case would drop them.
            if (event.mask & IN_Q_OVERFLOW)
                resynchronize(events);
            else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
                directoryGone(events);
            else if (event.len == 0)
                continue; // the directory's own attributes
            else if (event.mask & (IN_CREATE | IN_MOVED_TO))
                record(NodeEventKind::appeared, name, events);
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                record(NodeEventKind::disappeared, name, events);
            else if (event.mask & IN_ATTRIB)
                record(NodeEventKind::changed, name, events);
        }
    }
}

void NodeWatch::readUdev(std::vector<NodeEvent>& events) {
    // The monitor's socket does not block: it gives null once nothing waits.
    while (udev_device* device = udev_monitor_receive_device(_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action != nullptr && node != nullptr) {
            const std::string path = node;
            // For /dev/ttyACM0 the last slash is at 4, the length of "/dev"; for /dev/pts/3 it is
            // at 8, so the comparison fails.
            const size_t slash = path.rfind('/');
            // Only nodes right in the directory: /dev/ttyACM0, never /dev/pts/3.
            if (slash != std::string::npos && path.compare(0, slash, _directory) == 0 &&
                slash == _directory.size()) {
                const std::string name = path.substr(slash + 1);
                if (std::strcmp(action, "add") == 0)
                    record(NodeEventKind::appeared, name, events);
                else if (std::strcmp(action, "remove") == 0)
                    record(NodeEventKind::disappeared, name, events);
            }
        }
        // Each received device carries a reference that must be dropped, including for devices
        // skipped above.
        udev_device_unref(device);
    }
}

void NodeWatch::record(NodeEventKind kind, const std::string& name, std::vector<NodeEvent>& events) {
    if (!matches(name))
        return;
    if (kind == NodeEventKind::appeared)
        _known.insert(name);
    else if (kind == NodeEventKind::disappeared)
        _known.erase(name);
    // Sent even if the name was already known, so a receiver may see two appearances in a row; a
    // change leaves _known alone.
    events.push_back({kind, pathOf(name)});
}

void NodeWatch::resynchronize(std::vector<NodeEvent>& events) {
    // Any entry there now may have been replaced while events were lost, so each one counts as new.
    const std::set<std::string> now = scanNames();
    // A copy, because record() erases from _known during the loop. With ttyACM0 and ttyACM1 known
    // and ttyACM1 and ttyACM2 present, ttyACM0 disappears, then ttyACM1 and ttyACM2 appear.
    const std::set<std::string> before = _known;
    for (const std::string& name : before)
        if (now.count(name) == 0)
            record(NodeEventKind::disappeared, name, events);
    for (const std::string& name : now)
        record(NodeEventKind::appeared, name, events);
}

void NodeWatch::directoryGone(std::vector<NodeEvent>& events) {
    // Copied for the same reason; the loop leaves _known empty.
    const std::set<std::string> before = _known;
    for (const std::string& name : before)
        record(NodeEventKind::disappeared, name, events);
    _error = _directory + " was removed or moved away";
    closeAll();
}

std::set<std::string> NodeWatch::scanNames() const {
    namespace fs = std::filesystem;
    std::set<std::string> names;
    std::error_code error;
    // The error code replaces exceptions: a directory that cannot be opened gives an empty set,
    // and a failure midway keeps the names read so far.
    fs::directory_iterator walk(fs::path(_directory), error);
    for (const fs::directory_iterator end; !error && walk != end; walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        if (matches(name))
            names.insert(name);
    }
    return names;
}

// Paths come in name order; neither _known nor the event stream is touched.
std::vector<std::string> NodeWatch::scan() const {
    std::vector<std::string> paths;
    for (const std::string& name : scanNames())
        paths.push_back(pathOf(name));
    return paths;
}

std::chrono::milliseconds NodeWatch::rescanInterval() const {
    return fd() >= 0 ? RescanWhileWatching : RescanWithoutWatch;
}

std::string NodeWatch::pathOf(const std::string& name) const {
    // The root already ends in a slash, so adding another would give "//name".
    return _directory == "/" ? "/" + name : _directory + "/" + name;
}

bool NodeWatch::matches(const std::string& name) const {
    // Rejecting slashes keeps pathOf() inside the directory; an empty prefix accepts every
    // remaining name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.starts_with(_prefix);
}
