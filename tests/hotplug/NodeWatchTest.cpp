// The node watch on a temporary directory: what it reports, what it leaves out, and how it fails.
#include "NodeWatch.h"
#include "FakeQuorvellane.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// For the messages of failed expectations.
void PrintTo(NodeWatchBackend backend, std::ostream* out) {
    *out << (backend == NodeWatchBackend::udev ? "udev" : "inotify");
}

namespace {

using Events = std::vector<NodeEvent>;
using namespace std::chrono_literals;

// How long a test waits for an event that must come. Only a limit for a broken watch: a working one
// is far quicker, and nothing is measured.
constexpr auto EventWait = 5s;

// An existing file is opened and left as it is, without an error. The descriptor is closed at
// once, so whatever events the creation causes are queued by the time this returns.
void createFile(const std::string& path) {
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

// The path must match in full, directory included; an empty list gives false.
bool has(const Events& events, NodeEventKind kind, const std::string& path) {
    return std::any_of(events.begin(), events.end(),
                       [&](const NodeEvent& e) { return e.kind == kind && e.path == path; });
}

// Where the first event of that kind for that path is; events.size() when there is none.
size_t indexOf(const Events& events, NodeEventKind kind, const std::string& path, size_t from = 0) {
    // Starting at from lets a caller ask for an event that follows another one, as the replaced
    // link test does.
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == kind && events[i].path == path)
            return i;
    return events.size();
}

// Gives one line per event in the order taken. The tests stream it into their expectations, which
// evaluate it just when one fails.
std::string describe(const Events& events) {
    std::ostringstream text;
    for (const NodeEvent& e : events) {
        const char* kind = e.kind == NodeEventKind::appeared      ? "appeared"
                           : e.kind == NodeEventKind::disappeared ? "disappeared"
                                                                  : "changed";
        text << kind << ' ' << e.path << '\n';
    }
    return text.str();
}

// Takes the watch's events, waiting on its descriptor between takes, until `done` holds for all
// taken so far or EventWait has passed. Returns everything taken.
Events collectUntil(NodeWatch& watch, const std::function<bool(const Events&)>& done) {
    Events all;
    // One deadline covers all the rounds, so a stream of unrelated events cannot prolong the wait.
    // The steady clock is not moved by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + EventWait;
    // The condition is tested before the first wait, and again after each batch. A watch that has
    // ended has descriptor -1, which poll ignores, so without the second test the loop would sleep
    // until the deadline.
    while (!done(all) && watch.fd() >= 0) {
        // The cast drops fractions of a millisecond, so less than 1 ms left counts as 0 and ends
        // the loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        pollfd wait{watch.fd(), POLLIN, 0};
        // A signal that interrupts the wait is no failure. The round then goes on to takeEvents,
        // which returns an empty list when nothing is waiting.
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        const Events taken = watch.takeEvents();
        // Batches are added up because the events a test waits for may arrive in different takes.
        // Events beyond the wanted one are kept as well, which lets callers check that something
        // was not reported.
        all.insert(all.end(), taken.begin(), taken.end());
    }
    return all;
}

// Until `path` has appeared: anything reported before it arrived in the same queue before it.
Events collectUntilAppeared(NodeWatch& watch, const std::string& path) {
    return collectUntil(watch, [&](const Events& e) { return has(e, NodeEventKind::appeared, path); });
}

TEST(NodeWatch, AMatchingFileAndLinkAppearAndDisappear) {
    TempDir dir("hotplug");
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();
    // A temporary directory is not /dev, so inotify is expected whether or not a udev daemon runs
    // on the machine.
    ASSERT_EQ(watch.backend(), NodeWatchBackend::inotify);
    const std::string file = dir.file("ttyACM0");
    const std::string link = dir.file("ttyACM1");
    createFile(file);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    // The link points to a file in the same directory, and still both must be reported, each under
    // its own path.
    Events events = collectUntil(watch, [&](const Events& e) {
        return has(e, NodeEventKind::appeared, file) && has(e, NodeEventKind::appeared, link);
    });
    EXPECT_TRUE(has(events, NodeEventKind::appeared, file)) << describe(events);
    EXPECT_TRUE(has(events, NodeEventKind::appeared, link)) << describe(events);

    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // This is a new collection that starts empty, so the last check below means that removing the
    // file brought no further appeared event for it.
    events = collectUntil(watch, [&](const Events& e) {
        return has(e, NodeEventKind::disappeared, file) && has(e, NodeEventKind::disappeared, link);
    });
    EXPECT_TRUE(has(events, NodeEventKind::disappeared, file)) << describe(events);
    EXPECT_TRUE(has(events, NodeEventKind::disappeared, link)) << describe(events);
    EXPECT_FALSE(has(events, NodeEventKind::appeared, file)) << describe(events);
}

TEST(NodeWatch, APermissionChangeIsReported) {
    TempDir dir("hotplug");
    const std::string node = dir.file("ttyACM0");
    // Made before the watch exists, so the creation is not among its events and the change of mode
    // is what remains to be seen.
    createFile(node);
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();
    ASSERT_EQ(::chmod(node.c_str(), 0600), 0);
    const Events events =
        collectUntil(watch, [&](const Events& e) { return has(e, NodeEventKind::changed, node); });
    EXPECT_TRUE(has(events, NodeEventKind::changed, node)) << describe(events);
}

TEST(NodeWatch, NamesWithoutThePrefixGiveNothing) {
    TempDir dir("hotplug");
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();
    // Each name misses the prefix in its own way: another name, the prefix not at the start, other
    // case, a leading space, and a name shorter than the prefix.
    for (const char* name : {"ttyUSB0", "xttyACM0", "TTYACM0", " ttyACM0", "ttyAC"})
        createFile(dir.file(name));
    ASSERT_EQ(::symlink(dir.file("ttyUSB0").c_str(), dir.file("serial-link").c_str()), 0);
    // Neither the old nor the new name matches, so a rename must stay as silent as the creations.
    ASSERT_EQ(::rename(dir.file("ttyUSB0").c_str(), dir.file("ttyUSB1").c_str()), 0);
    ASSERT_EQ(::unlink(dir.file("xttyACM0").c_str()), 0);
    // Silence cannot be waited for, so a matching file is created last. Events come in order, and
    // once the marker has appeared, anything wrongly reported for the earlier names would have
    // been collected before it.
    const std::string marker = dir.file("ttyACM-marker");
    createFile(marker);

    const Events events = collectUntilAppeared(watch, marker);
    ASSERT_TRUE(has(events, NodeEventKind::appeared, marker)) << describe(events);
    for (const NodeEvent& e : events)
        EXPECT_EQ(e.path, marker) << describe(events);
    // Listing must filter like the events do: ttyUSB1, the link and others are still in the
    // directory at this point.
    EXPECT_EQ(watch.scan(), std::vector<std::string>{marker});
}

TEST(NodeWatch, EntriesOfASubdirectoryGiveNothing) {
    TempDir dir("hotplug");
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();
    // A subdirectory is itself an entry of the directory, and reported when its name matches.
    const std::string sub = dir.file("ttyACM-sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("other").c_str(), 0755), 0);
    // These names match the prefix, but they lie one level down. A watch that went into
    // subdirectories, or compared just the last part of a path, would report them.
    createFile(sub + "/ttyACM0");
    createFile(dir.file("other") + "/ttyACM1");
    ASSERT_EQ(::chmod((sub + "/ttyACM0").c_str(), 0600), 0);
    ASSERT_EQ(::unlink((sub + "/ttyACM0").c_str()), 0);
    const std::string marker = dir.file("ttyACM-marker");
    createFile(marker);

    const Events events = collectUntilAppeared(watch, marker);
    ASSERT_TRUE(has(events, NodeEventKind::appeared, marker)) << describe(events);
    // The number of events is left open; what counts is that no path from inside either
    // subdirectory turns up.
    for (const NodeEvent& e : events)
        EXPECT_TRUE(e.path == marker || e.path == sub) << describe(events);
    EXPECT_TRUE(has(events, NodeEventKind::appeared, sub)) << describe(events);
    // The subdirectory was made first and is listed second: the expected order is by name, not by
    // creation.
    EXPECT_EQ(watch.scan(), (std::vector<std::string>{marker, sub}));
}

TEST(NodeWatch, TheDescriptorIsReadableWhileEventsWait) {
    TempDir dir("hotplug");
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_GE(watch.fd(), 0);
    EXPECT_TRUE(watch.takeEvents().empty()); // nothing happened: returns at once, empty
    pollfd quiet{watch.fd(), POLLIN, 0};
    // A timeout of 0 asks without waiting, and the result 0 means that the descriptor is not
    // readable.
    EXPECT_EQ(::poll(&quiet, 1, 0), 0);

    createFile(dir.file("ttyACM0"));
    pollfd wait{watch.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(EventWait).count())), 1);
    EXPECT_TRUE(wait.revents & POLLIN);
    // A single take has to empty the queue. createFile had finished before the poll, so its events
    // were all waiting by then.
    const Events events = watch.takeEvents();
    EXPECT_TRUE(has(events, NodeEventKind::appeared, dir.file("ttyACM0"))) << describe(events);

    pollfd drained{watch.fd(), POLLIN, 0};
    // An event loop relies on this: a descriptor that stayed readable after a take would wake its
    // owner again and again.
    EXPECT_EQ(::poll(&drained, 1, 0), 0);
    EXPECT_TRUE(watch.takeEvents().empty());
}

TEST(NodeWatch, ALinkReplacedInPlaceAppearsAgain) {
    TempDir dir("hotplug");
    createFile(dir.file("first"));
    createFile(dir.file("second"));
    const std::string link = dir.file("ttyACM0");
    // The link exists before the watch does, so what follows concerns a name that is already
    // there, not a new one.
    ASSERT_EQ(::symlink(dir.file("first").c_str(), link.c_str()), 0);
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();

    // As `ln -sf` does it: a new link under another name, renamed over the old one.
    ASSERT_EQ(::symlink(dir.file("second").c_str(), dir.file(".new-link").c_str()), 0);
    // The name is there before and after the rename, yet it now leads elsewhere. An owner holding
    // the old target learns of this through the appeared event, and no disappeared event is
    // required first.
    ASSERT_EQ(::rename(dir.file(".new-link").c_str(), link.c_str()), 0);
    Events events = collectUntilAppeared(watch, link);
    EXPECT_TRUE(has(events, NodeEventKind::appeared, link)) << describe(events);

    // Removed and made again.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("first").c_str(), link.c_str()), 0);
    events = collectUntilAppeared(watch, link);
    // Order matters here, because an owner that saw the events the other way round would take the
    // link for gone. With disappeared at 0 and appeared at 1, gone is 0 and the search from there
    // gives 1, below the size of 2.
    const size_t gone = indexOf(events, NodeEventKind::disappeared, link);
    ASSERT_LT(gone, events.size()) << describe(events);
    EXPECT_LT(indexOf(events, NodeEventKind::appeared, link, gone), events.size()) << describe(events);
}

TEST(NodeWatch, TheFakeDonglesLinkGoesAndComesBackWithUnplugAndReplug) {
    TempDir dir("hotplug");
    FakeQuorvellane fake(dir.path());
    fake.start();
    NodeWatch watch(fake.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_FALSE(watch.error()) << *watch.error();
    const std::string link = fake.linkPath();
    // The link was made before the watch, so it is found by listing. An owner needs both: the scan
    // for what is already there and the events for what comes later.
    EXPECT_EQ(watch.scan(), std::vector<std::string>{link});

    fake.unplug();
    Events events =
        collectUntil(watch, [&](const Events& e) { return has(e, NodeEventKind::disappeared, link); });
    ASSERT_TRUE(has(events, NodeEventKind::disappeared, link)) << describe(events);
    // The listing has to agree with the event, so that an owner who scans on disappeared does not
    // find the old link again.
    EXPECT_TRUE(watch.scan().empty());

    fake.replug();
    events = collectUntilAppeared(watch, link);
    EXPECT_TRUE(has(events, NodeEventKind::appeared, link)) << describe(events);
    EXPECT_EQ(watch.scan(), std::vector<std::string>{link});
}

TEST(NodeWatch, ScanListsTheDirectorysOwnMatchingEntriesByTheirOwnNames) {
    TempDir dir("hotplug");
    createFile(dir.file("ttyACM1"));
    createFile(dir.file("ttyUSB0"));
    // The link counts by its own name although its target does not match. The modem link below is
    // the opposite case and is left out although its target does match.
    ASSERT_EQ(::symlink(dir.file("ttyUSB0").c_str(), dir.file("ttyACM0").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("ttyACM2").c_str()), 0); // dangling
    ASSERT_EQ(::symlink(dir.file("ttyACM1").c_str(), dir.file("modem").c_str()), 0);   // not by target
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    createFile(dir.file("sub") + "/ttyACM3");

    // A trailing slash makes no difference.
    const NodeWatch watch(dir.path() + "/", "ttyACM");
    // The slash is dropped from the stored directory, and the paths from scan show no doubled
    // slash either.
    EXPECT_EQ(watch.directory(), dir.path());
    // The files were made in the order 1, 0, 2 and come back sorted by name.
    EXPECT_EQ(watch.scan(),
              (std::vector<std::string>{dir.file("ttyACM0"), dir.file("ttyACM1"), dir.file("ttyACM2")}));
}

TEST(NodeWatch, AnEmptyPrefixMatchesEveryName) {
    TempDir dir("hotplug");
    createFile(dir.file("a"));
    createFile(dir.file("b"));
    const NodeWatch watch(dir.path(), "");
    EXPECT_EQ(watch.scan(), (std::vector<std::string>{dir.file("a"), dir.file("b")}));
}

TEST(NodeWatch, AMissingDirectoryIsReportedAndNothingIsThrown) {
    TempDir dir("hotplug");
    NodeWatch watch(dir.file("missing"), "ttyACM");
    // Failure to start is kept in error() instead of being thrown, so the object exists and its
    // other methods must cope with having no descriptor, as the checks below require.
    ASSERT_TRUE(watch.error());
    EXPECT_NE(watch.error()->find("does not exist"), std::string::npos) << *watch.error();
    EXPECT_NE(watch.error()->find(dir.file("missing")), std::string::npos) << *watch.error();
    EXPECT_EQ(watch.fd(), -1);
    EXPECT_TRUE(watch.takeEvents().empty());
    EXPECT_TRUE(watch.scan().empty());
    // Without a watch the owner must look more often.
    const NodeWatch working(dir.path(), "ttyACM");
    ASSERT_FALSE(working.error());
    EXPECT_LT(watch.rescanInterval(), working.rescanInterval());
}

TEST(NodeWatch, AFileInsteadOfADirectoryIsReported) {
    TempDir dir("hotplug");
    createFile(dir.file("plain"));
    NodeWatch watch(dir.file("plain"), "ttyACM");
    ASSERT_TRUE(watch.error());
    // The wording differs from that for a missing directory, so the two causes can be told apart
    // in the message.
    EXPECT_NE(watch.error()->find("is not a directory"), std::string::npos) << *watch.error();
    EXPECT_EQ(watch.fd(), -1);
}

TEST(NodeWatch, TheLimitOfOpenDescriptorsIsReported) {
    // The lowest free descriptor number becomes the limit, so that the watch gets no descriptor.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // The limit is one more than the highest number allowed. If the lowest free number is 3, a
    // limit of 3 permits 0 to 2, which are taken, and the next open fails.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // Just the soft limit is lowered. Lowering the hard one could not be undone without
    // privileges.
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // /tmp is an existing directory, so the lack of a descriptor is the reason left for the
    // failure.
    NodeWatch watch("/tmp", "ttyACM");
    // Restored before the checks, because an assertion that fails returns from the test at once
    // and would leave the lowered limit to the tests after it.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_TRUE(watch.error());
    EXPECT_NE(watch.error()->find("limit"), std::string::npos) << *watch.error();
    EXPECT_EQ(watch.fd(), -1);
    EXPECT_TRUE(watch.takeEvents().empty());
}

TEST(NodeWatch, TheDirectoryMovedAwayEndsTheWatch) {
    TempDir dir("hotplug");
    const std::string watched = dir.file("watched");
    ASSERT_EQ(::mkdir(watched.c_str(), 0755), 0);
    createFile(watched + "/ttyACM0");
    NodeWatch watch(watched, "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();

    // inotify follows the directory itself, not its path. A watch that went on after the move
    // would report events under a path where the directory no longer is.
    ASSERT_EQ(::rename(watched.c_str(), dir.file("elsewhere").c_str()), 0);
    // The condition looks at the watch and not at the events, yet what was taken on the way is
    // still returned for the checks below.
    const Events events = collectUntil(watch, [&](const Events&) { return watch.error().has_value(); });
    ASSERT_TRUE(watch.error());
    EXPECT_NE(watch.error()->find(watched), std::string::npos) << *watch.error();
    // What was in it is gone from where it was watched.
    EXPECT_TRUE(has(events, NodeEventKind::disappeared, watched + "/ttyACM0")) << describe(events);
    EXPECT_EQ(watch.fd(), -1);
    EXPECT_TRUE(watch.takeEvents().empty());
}

TEST(NodeWatch, TheDirectoryRemovedEndsTheWatch) {
    TempDir dir("hotplug");
    const std::string watched = dir.file("watched");
    ASSERT_EQ(::mkdir(watched.c_str(), 0755), 0);
    createFile(watched + "/ttyACM0");
    NodeWatch watch(watched, "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();

    // rmdir needs an empty directory, so the file goes first. Its own event must still be
    // delivered although the watch ends right after it.
    ASSERT_EQ(::unlink((watched + "/ttyACM0").c_str()), 0);
    ASSERT_EQ(::rmdir(watched.c_str()), 0);
    const Events events = collectUntil(watch, [&](const Events&) { return watch.error().has_value(); });
    ASSERT_TRUE(watch.error());
    EXPECT_TRUE(has(events, NodeEventKind::disappeared, watched + "/ttyACM0")) << describe(events);
    EXPECT_EQ(watch.fd(), -1);
}

// The kernel's limit of events queued on one watch descriptor.
long queuedEventLimit() {
    std::ifstream file("/proc/sys/fs/inotify/max_queued_events");
    // If the file cannot be opened, the value stays -1, and text that is not a number gives 0. The
    // caller skips the test for both.
    long limit = -1;
    file >> limit;
    return limit;
}

TEST(NodeWatch, LostEventsAreMadeUpByListingTheDirectoryAgain) {
    const long limit = queuedEventLimit();
    if (limit <= 0 || limit > 1'000'000)
        GTEST_SKIP() << "the queue holds " << limit << " events; too many to overflow here";
    TempDir dir("hotplug");
    const std::string gone = dir.file("ttyACM-gone");
    const std::string kept = dir.file("ttyACM-kept");
    createFile(gone);
    createFile(kept);
    NodeWatch watch(dir.path(), "ttyACM");
    ASSERT_FALSE(watch.error()) << *watch.error();

    // Fill the queue with events of other names (two per round), then change what matches: those
    // events are lost, and only the listing after the overflow can tell of them.
    const std::string other = dir.file("other");
    // Nothing takes events during the loop, so the queue fills up. With a limit of 16384 there are
    // 8208 rounds and 16416 events, 32 more than fit. Creating and removing by turns matters too,
    // since inotify merges identical events that follow each other.
    for (long i = 0; i < limit / 2 + 16; ++i) {
        createFile(other);
        ASSERT_EQ(::unlink(other.c_str()), 0);
    }
    const std::string fresh = dir.file("ttyACM-new");
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    createFile(fresh);

    // Both conditions can be met just by comparing a new listing with the names known before:
    // fresh is in the listing and was not known, gone was known and is not in the listing.
    const Events events = collectUntil(watch, [&](const Events& e) {
        return has(e, NodeEventKind::appeared, fresh) && has(e, NodeEventKind::disappeared, gone);
    });
    EXPECT_TRUE(has(events, NodeEventKind::appeared, fresh)) << describe(events);
    EXPECT_TRUE(has(events, NodeEventKind::disappeared, gone)) << describe(events);
    // What is there may have been replaced meanwhile: it counts as new.
    EXPECT_TRUE(has(events, NodeEventKind::appeared, kept)) << describe(events);
    // An owner therefore has to accept an appeared event for a path it already knows, without a
    // disappeared event before it.
    EXPECT_FALSE(has(events, NodeEventKind::disappeared, kept)) << describe(events);
}

TEST(NodeWatch, UdevIsChosenOnlyForDevWithADaemon) {
    // The presence of the daemon is passed in, so these choices can be tested on a machine with or
    // without udev.
    EXPECT_EQ(NodeWatch::chooseBackend("/dev", true), NodeWatchBackend::udev);
    EXPECT_EQ(NodeWatch::chooseBackend("/dev/", true), NodeWatchBackend::udev);
    EXPECT_EQ(NodeWatch::chooseBackend("/dev//", true), NodeWatchBackend::udev);
    EXPECT_EQ(NodeWatch::chooseBackend("/dev", false), NodeWatchBackend::inotify);
    EXPECT_EQ(NodeWatch::chooseBackend("/dev/", false), NodeWatchBackend::inotify);
    // These rule out looser comparisons: a directory below /dev, a longer name that begins with
    // the same letters, and a relative path.
    for (const char* other : {"/dev/serial/by-id", "/devices", "/tmp", "dev", "/"})
        EXPECT_EQ(NodeWatch::chooseBackend(other, true), NodeWatchBackend::inotify) << other;
}

TEST(NodeWatch, TheDaemonIsSeenByItsRuntimeDirectory) {
    TempDir dir("hotplug");
    // An existing directory is enough for this check, whatever it contains. Whether a daemon
    // really listens there shows later, when the watch is set up, as the next test has it.
    EXPECT_TRUE(NodeWatch::udevAvailable(dir.path()));
    EXPECT_FALSE(NodeWatch::udevAvailable(dir.file("missing")));
    createFile(dir.file("plain"));
    EXPECT_FALSE(NodeWatch::udevAvailable(dir.file("plain")));
}

TEST(NodeWatch, DevWithoutAListeningDaemonFallsBackToInotifyWithAReason) {
    TempDir udevRoot("udev"); // the runtime directory, but no control socket in it
    // The directory exists, so udev is the first choice; it then fails for want of the control
    // socket, and the watch changes to inotify.
    NodeWatch watch("/dev/", "ttyACM", udevRoot.path());
    EXPECT_EQ(watch.backend(), NodeWatchBackend::inotify);
    ASSERT_TRUE(watch.fallbackReason());
    // The reason names the path that was tried, so a reader of the message can see what was
    // missing.
    EXPECT_NE(watch.fallbackReason()->find(udevRoot.path() + "/control"), std::string::npos)
        << *watch.fallbackReason();
    // Falling back is not an error: the watch works and has a descriptor, and the reason is kept
    // apart in fallbackReason().
    EXPECT_FALSE(watch.error()) << *watch.error();
    EXPECT_GE(watch.fd(), 0);
    EXPECT_EQ(watch.directory(), "/dev");
}

TEST(NodeWatch, DevWithoutUdevWatchesWithInotifyAndNoFallback) {
    TempDir dir("udev");
    // Here the runtime directory itself is missing, so inotify is chosen from the start. Nothing
    // was tried and given up, which is why no reason is set.
    NodeWatch watch("/dev", "ttyACM", dir.file("missing"));
    EXPECT_EQ(watch.backend(), NodeWatchBackend::inotify);
    EXPECT_FALSE(watch.fallbackReason()) << *watch.fallbackReason();
    EXPECT_FALSE(watch.error()) << *watch.error();
    EXPECT_GE(watch.fd(), 0);
}

} // namespace
