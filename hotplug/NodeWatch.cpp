/*
 * Reports entries of one directory that appear, disappear or change, heard either from the udev
 * monitor or from an inotify watch. The constructor picks the source, falls back from udev to
 * inotify when the monitor cannot be set up, and then lists the directory into known_. The owner
 * waits on fd() and calls takeEvents(), which drains the open source; both readers pass names
 * through record(), which filters them and updates known_. That set lets a lost queue or a
 * vanished directory be turned into disappeared events. After a failure error_ is set and fd()
 * gives -1, but scan() still lists the directory.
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

// While a watch is live the scan only backs it up, so it runs five times less often than when it
// is the sole way to notice a change.
constexpr std::chrono::milliseconds RescanWhileWatching{5000};
constexpr std::chrono::milliseconds RescanWithoutWatch{1000};

// Without trailing slashes, except for the root itself.
std::string withoutTrailingSlash(std::string directory) {
    // "/dev//" becomes "/dev" and "///" becomes "/". The size test also keeps back() from being
    // called on an empty string.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

std::string errorText(int error) {
    // Zero is not an error, and its system text would read like success in the middle of a failure
    // message.
    return error > 0 ? std::generic_category().message(error) : std::string("no reason given");
}

std::string describeWatchFailure(int error, const std::string& directory) {
    // Serves both inotify calls: EMFILE comes from inotify_init1, the other named cases from
    // inotify_add_watch, where IN_ONLYDIR is what produces ENOTDIR.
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
    // The comparison is by text after trimming, so "/dev/" chooses udev, while "/dev/serial" or a
    // link that leads to /dev gets inotify.
    return withoutTrailingSlash(directory) == "/dev" && udevAvailable ? NodeWatchBackend::udev
                                                                      : NodeWatchBackend::inotify;
}

bool NodeWatch::udevAvailable(const std::string& udevRoot) {
    struct stat st {};
    return ::stat(udevRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

NodeWatch::NodeWatch(std::string directory, std::string prefix, const std::string& udevRoot)
    : directory_(withoutTrailingSlash(std::move(directory))), prefix_(std::move(prefix)) {
    backend_ = chooseBackend(directory_, udevAvailable(udevRoot));
    if (backend_ == NodeWatchBackend::udev) {
        // When openUdev() gives a reason it has left nothing open, so openInotify() can follow
        // directly and only one source is ever in use.
        fallbackReason_ = openUdev(udevRoot);
        if (fallbackReason_)
            backend_ = NodeWatchBackend::inotify;
    }
    if (backend_ == NodeWatchBackend::inotify)
        openInotify();
    // Listed once the watch is set up, so that nothing falls between the listing and the first event.
    if (!error_)
        known_ = scanNames();
}

NodeWatch::~NodeWatch() {
    closeAll();
}

std::optional<std::string> NodeWatch::openUdev(const std::string& udevRoot) {
    // Without a daemon libudev hands out a monitor that never hears anything; /dev is then
    // better watched directly.
    const std::string control = udevRoot + "/control";
    if (::access(control.c_str(), F_OK) != 0)
        return "no udev daemon is listening (" + control + " is missing); watching " + directory_ +
               " directly";
    udev_ = udev_new();
    // The "udev" source delivers an event after the daemon has processed it; the "kernel" source
    // would deliver it earlier, perhaps before the node has its permissions.
    if (udev_ != nullptr)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr) {
        // Saved first because the calls in closeAll() may change errno. This branch also covers a
        // failed udev_new(), which leaves monitor_ null.
        const int error = errno;
        closeAll();
        return "the udev monitor cannot be opened (" + errorText(error) + "); watching " + directory_ +
               " directly";
    }
    // The filter goes in before receiving starts, so that events of other subsystems do not pile
    // up on the socket. The null devtype accepts every tty device.
    int result = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr);
    if (result >= 0)
        result = udev_monitor_enable_receiving(monitor_);
    // libudev returns a negated errno value here, so it is negated back for the message: -13 is
    // looked up as 13.
    if (result < 0) {
        closeAll();
        return "the udev monitor cannot be started (" + errorText(-result) + "); watching " + directory_ +
               " directly";
    }
    return std::nullopt;
}

void NodeWatch::openInotify() {
    // Caught here because the system would answer ENOENT for an empty path, and the message would
    // then name nothing.
    if (directory_.empty()) {
        error_ = "no directory to watch";
        return;
    }
    // IN_NONBLOCK is what lets readInotify() read until the queue is empty; without it
    // takeEvents() would hang there. IN_CLOEXEC keeps the descriptor out of programs the process
    // starts.
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0) {
        error_ = describeWatchFailure(errno, directory_);
        return;
    }
    if (::inotify_add_watch(inotifyFd_, directory_.c_str(), WatchMask) < 0) {
        error_ = describeWatchFailure(errno, directory_);
        closeAll();
    }
}

// May be called in any state and more than once. The resets matter as much as the closing: fd(),
// takeEvents() and the loops of readInotify() test these members to learn that the watch has
// ended.
void NodeWatch::closeAll() {
    if (inotifyFd_ >= 0)
        ::close(inotifyFd_);
    inotifyFd_ = -1;
    if (monitor_ != nullptr)
        udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_ != nullptr)
        udev_unref(udev_);
    udev_ = nullptr;
}

int NodeWatch::fd() const {
    if (inotifyFd_ >= 0)
        return inotifyFd_;
    return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1;
}

std::vector<NodeEvent> NodeWatch::takeEvents() {
    std::vector<NodeEvent> events;
    if (inotifyFd_ >= 0)
        readInotify(events);
    else if (monitor_ != nullptr)
        readUdev(events);
    // Events gathered before a failure in the same call are still handed over, so the owner should
    // process them and then look at error().
    return events;
}

void NodeWatch::readInotify(std::vector<NodeEvent>& events) {
    // The kernel refuses a read whose buffer cannot hold the next event. One event takes at most
    // 16 + 255 + 1 = 272 bytes, so a read has room for at least 60.
    alignas(inotify_event) char buffer[16 * 1024];
    while (inotifyFd_ >= 0) {
        const ssize_t length = ::read(inotifyFd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // EAGAIN only means that the queue is empty; it skips this branch and returns below
        // without touching error_.
        if (length < 0 && errno != EAGAIN) {
            error_ = "the watch on " + directory_ + " failed: " + errorText(errno);
            closeAll();
        }
        if (length <= 0)
            return; // drained (or closed just now)
        // directoryGone() may close the watch in mid-buffer. The rest is then dropped, since the
        // IN_IGNORED that follows IN_DELETE_SELF would otherwise end the watch a second time.
        for (ssize_t offset = 0; offset < length && inotifyFd_ >= 0;) {
            inotify_event event{};
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event; // NUL-padded to event.len bytes
            // event.len includes the padding: a name padded to 16 bytes makes a step of 32.
            // Stepping before the branches keeps the continue below from looping on the same
            // event.
            offset += static_cast<ssize_t>(sizeof event + event.len);
            // The overflow and SELF events carry no name, so they must be tested before the branch
            // that skips events of length 0.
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
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action != nullptr && node != nullptr) {
            const std::string path = node;
            // For "/dev/ttyACM0" the last slash is at 4, the length of "/dev", and the name is
            // "ttyACM0"; for "/dev/pts/3" it is at 8, so the node is skipped.
            const size_t slash = path.rfind('/');
            // Only nodes right in the directory: /dev/ttyACM0, never /dev/pts/3.
            if (slash != std::string::npos && path.compare(0, slash, directory_) == 0 &&
                slash == directory_.size()) {
                const std::string name = path.substr(slash + 1);
                // Other actions, such as "change", give no event, so this source never reports
                // NodeEventKind::changed.
                if (std::strcmp(action, "add") == 0)
                    record(NodeEventKind::appeared, name, events);
                else if (std::strcmp(action, "remove") == 0)
                    record(NodeEventKind::disappeared, name, events);
            }
        }
        // Each received device comes with a reference that must be dropped, also when the device
        // was skipped.
        udev_device_unref(device);
    }
}

void NodeWatch::record(NodeEventKind kind, const std::string& name, std::vector<NodeEvent>& events) {
    if (!matches(name))
        return;
    if (kind == NodeEventKind::appeared)
        known_.insert(name);
    else if (kind == NodeEventKind::disappeared)
        known_.erase(name);
    // Pushed even when known_ did not change: a file renamed over a known entry is reported as
    // appeared again.
    events.push_back({kind, pathOf(name)});
}

void NodeWatch::resynchronize(std::vector<NodeEvent>& events) {
    // Any entry there now may have been replaced while events were lost, so each one counts as new.
    const std::set<std::string> now = scanNames();
    // A copy, because record() erases from known_ and would invalidate an iterator into it. With a
    // and b known and b and c there now, the events are a disappeared, b appeared, c appeared. If
    // the directory cannot be listed, every known entry counts as gone.
    const std::set<std::string> before = known_;
    for (const std::string& name : before)
        if (now.count(name) == 0)
            record(NodeEventKind::disappeared, name, events);
    for (const std::string& name : now)
        record(NodeEventKind::appeared, name, events);
}

void NodeWatch::directoryGone(std::vector<NodeEvent>& events) {
    // Copied because record() empties known_ during the loop.
    const std::set<std::string> before = known_;
    for (const std::string& name : before)
        record(NodeEventKind::disappeared, name, events);
    error_ = directory_ + " was removed or moved away";
    closeAll();
}

std::set<std::string> NodeWatch::scanNames() const {
    namespace fs = std::filesystem;
    std::set<std::string> names;
    std::error_code error;
    // The error_code overloads turn a file system error into an early end of the loop instead of
    // an exception; names read before it are kept.
    fs::directory_iterator walk(fs::path(directory_), error);
    for (const fs::directory_iterator end; !error && walk != end; walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        if (matches(name))
            names.insert(name);
    }
    return names;
}

// Reads the directory afresh and leaves known_ alone, so it neither uses up events nor creates
// any. The order comes from the set.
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
    // The root already ends in a slash; joining it like the others would give "//name".
    return directory_ == "/" ? "/" + name : directory_ + "/" + name;
}

bool NodeWatch::matches(const std::string& name) const {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.starts_with(prefix_);
}
