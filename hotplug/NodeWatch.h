#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

enum class NodeEventKind {
    appeared,    // a new entry of that name (also one put in place of an earlier one, e.g. a link replaced)
    disappeared, // the entry went away
    changed,     // its permissions or owner changed: an open that failed for lack of rights may work now
};

struct NodeEvent {
    NodeEventKind kind = NodeEventKind::appeared;
    std::string path; // the watched directory, '/', the entry's name
};

// How a NodeWatch hears of nodes: the udev daemon's monitor (only for /dev; udev announces a node
// once it has set the node's permissions), or an inotify watch on the directory itself.
enum class NodeWatchBackend { udev, inotify };

// Tells its owner that entries of one directory whose names begin with a prefix appeared there or
// went away, without polling any device. The owner folds it into its own event loop: it waits for
// fd() to become readable (poll, QSocketNotifier) and then calls takeEvents(). Events are only
// hints: the owner still opens a node to see what it is, and it runs scan() every
// rescanInterval() as a safety net for what a watch can miss (a change on a network file system,
// a watch that could not be set up).
//
// Only entries of the directory itself count, matched by their own name (a link by the link's
// name, never by its target); nothing in a subdirectory is ever reported. Names are compared
// case-sensitively; an empty prefix matches every name. Entries of every kind are reported: the
// owner's open tells a terminal from anything else.
//
// Nothing is thrown. A watch that cannot be set up, or that ends because the directory itself went
// away, says why in error(); it then reports nothing more (make a new one to try again).
//
// One thread owns a NodeWatch and calls all of its members; it starts no thread of its own.
class NodeWatch {
public:
    static constexpr const char* DefaultUdevRoot = "/run/udev";

    // The backend for `directory` ("/dev" and "/dev/" are the same): udev when it is /dev and
    // udevAvailable, else inotify.
    static NodeWatchBackend chooseBackend(const std::string& directory, bool udevAvailable);
    // Whether a udev daemon seems to run: its runtime directory `udevRoot` exists.
    static bool udevAvailable(const std::string& udevRoot = DefaultUdevRoot);

    // Starts watching at once. `udevRoot` is where the udev daemon keeps its runtime files; a watch
    // that chose udev but finds no daemon listening there (no control socket, `udevRoot`/control)
    // or cannot open the monitor watches the directory with inotify instead, and
    // fallbackReason() says why.
    NodeWatch(std::string directory, std::string prefix, const std::string& udevRoot = DefaultUdevRoot);
    ~NodeWatch();
    NodeWatch(const NodeWatch&) = delete;
    NodeWatch& operator=(const NodeWatch&) = delete;

    // Readable while events wait; -1 when there is no watch (see error()). Do not read from it.
    int fd() const;
    // The events that arrived since the last call, in order; never blocks, never throws. When the
    // system lost events (its queue overflowed) the directory is listed again: each known entry
    // that is gone comes as disappeared, and each entry there now as appeared (it may have been
    // replaced meanwhile).
    // When the directory itself goes away, every entry known in it is reported disappeared.
    std::vector<NodeEvent> takeEvents();

    // The full paths of the directory's own entries whose names begin with the prefix, sorted
    // ("." and ".." never). Empty when the directory cannot be listed.
    std::vector<std::string> scan() const;
    // How often the owner should run scan(): rarely while the watch works, often when it does not.
    std::chrono::milliseconds rescanInterval() const;

    NodeWatchBackend backend() const { return _backend; }
    // Why udev was chosen but not used.
    const std::optional<std::string>& fallbackReason() const { return _fallbackReason; }
    // Why there is no watch (any more), as a short text for the user.
    const std::optional<std::string>& error() const { return _error; }

    const std::string& directory() const { return _directory; }
    const std::string& prefix() const { return _prefix; }

private:
    // The reason the udev monitor could not be opened, or nothing when it was.
    std::optional<std::string> openUdev(const std::string& udevRoot);
    void openInotify();
    void closeAll();
    void readInotify(std::vector<NodeEvent>& events);
    void readUdev(std::vector<NodeEvent>& events);
    // Adds the event for `name` when it matches, and keeps `_known` in step.
    void record(NodeEventKind kind, const std::string& name, std::vector<NodeEvent>& events);
    // Lists the directory again and reports the difference to `_known`.
    void resynchronize(std::vector<NodeEvent>& events);
    // Ends the watch: the directory is gone, and with it every entry known in it.
    void directoryGone(std::vector<NodeEvent>& events);
    std::set<std::string> scanNames() const;
    std::string pathOf(const std::string& name) const;
    bool matches(const std::string& name) const;

    std::string _directory; // without a trailing slash (except "/")
    std::string _prefix;
    NodeWatchBackend _backend = NodeWatchBackend::inotify;
    std::optional<std::string> _fallbackReason;
    std::optional<std::string> _error;
    std::set<std::string> _known; // names of matching entries, as far as the events tell
    int _inotifyFd = -1;
    udev* _udev = nullptr;
    udev_monitor* _monitor = nullptr;
};
