// Dongle discovery against pseudo-terminals that answer the version query, stay silent or unplug.
#include "DongleDiscovery.h"
#include "LogCapture.h"
#include "NodeKinds.h"
#include "PtyResponder.h"
#include "SerialPort.h"
#include "SerialTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Reply = PtyResponder::Reply;
using Bytes = std::vector<uint8_t>;
const Bytes VersionQuery = {99, 98, 118, 0};

// The names of a directory's own entries, in the order the file system lists them.
std::vector<std::string> walkOrder(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

// The paths of the accepted names, in walk order.
std::vector<std::string> expectedPaths(const TempDir& dir, const std::set<std::string>& accepted) {
    std::vector<std::string> paths;
    for (const std::string& name : walkOrder(dir.path()))
        if (accepted.count(name) != 0)
            paths.push_back(dir.path() + "/" + name);
    return paths;
}

// A stream frame as the device sends it while calibrating: two readings of 0.5.
const Bytes StreamFrame = {'r', 'b', 't', 8, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void createFile(const std::string& path) {
    ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
}

TEST(DongleDiscovery, DefaultsNameThePlatformsUsbModemNodes) {
    EXPECT_EQ(DongleDiscovery::defaultDirectory(), "/dev/");
    EXPECT_EQ(DongleDiscovery::defaultPrefix(), "ttyACM");
}

TEST(DongleDiscovery, OpensOnlyTerminalsWhoseNamesBeginWithThePrefix) {
    TempDir dir("serial");
    const std::string sub = dir.file("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    // Names that must never be opened: FIFOs (opening one for reading only would block) and files.
    for (const char* name :
         {"cu.Bluetooth-Incoming-Port", "tty.usbmodem1", "TTYACM0", "xttyACM1", " ttyACM2"})
        createFile(dir.file(name));
    ASSERT_EQ(::mkfifo(dir.file("ttyUSB0").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((sub + "/ttyACM3").c_str(), 0644), 0); // not an entry of the directory itself
    ASSERT_EQ(::symlink(".", dir.file("loop").c_str()), 0);   // not followed
    // A matching name that is no terminal: skipped without being opened (a FIFO would read back
    // the query written into it).
    ASSERT_EQ(::mkfifo(dir.file("ttyACMloop").c_str(), 0644), 0);
    // The one candidate, on a terminal: a pty's slave behind a link.
    PtyResponder terminal(dir.path(), "ttyACMpty",
                          {PtyResponder::answer(PtyResponder::versionFrame("Modem"))});

    OpenWatch watch;
    watch.watch(dir.path());
    watch.watch(sub);
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path() + "/", "ttyACM");
    EXPECT_TRUE(result.paths.empty());
    EXPECT_TRUE(result.unopenable.empty());
    EXPECT_EQ(watch.openedFiles(), std::set<std::string>{});
    EXPECT_EQ(terminal.queries(), 1);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Definitely this one ttyACMpty!");
    EXPECT_EQ(lines[1].rfind("Open Result: ", 0), 0u);
    EXPECT_EQ(lines[2], "Got version string: Modem");

    // An empty prefix would match everything: it opens nothing at all.
    log.clear();
    EXPECT_TRUE(DongleDiscovery::listDevices(dir.path(), "").paths.empty());
    EXPECT_TRUE(watch.openedFiles().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(terminal.queries(), 1);
}

struct VersionCase {
    const char* name;
    std::vector<Reply> script;
    bool accepted;
    const char* loggedText; // the "Got version string: " line, or nullptr when none is expected
};

std::vector<VersionCase> versionCases() {
    const std::string correctHeader = {'r', 'b', 'v'};
    const Bytes answer = PtyResponder::versionFrame("Quorvellane");
    return {
        {"Exact", {PtyResponder::answer(answer)}, true, "Quorvellane"},
        {"WithVersion",
         {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane v1.1.0"))},
         true,
         "Quorvellane v1.1.0"},
        {"OtherDevice",
         {PtyResponder::answer(PtyResponder::versionFrame("Vibrotronix"))},
         false,
         "Vibrotronix"},
        {"LowerCase",
         {PtyResponder::answer(PtyResponder::versionFrame("quorvellane"))},
         false,
         "quorvellane"},
        {"NameCutShort", {PtyResponder::answer(PtyResponder::versionFrame("Quorvell"))}, false, "Quorvell"},
        {"Empty", {PtyResponder::answer(PtyResponder::versionFrame(""))}, false, ""},
        // A frame of another type is no version answer, whatever it carries.
        {"OtherType", {PtyResponder::answer(std::string("rby\x0BQuorvellane"))}, false, nullptr},
        // The device's refusal of the query: a 'v' frame without text.
        {"Refused", {PtyResponder::answer(std::string("ebv\x00", 4))}, false, ""},
        // Fewer bytes than announced: no whole frame by the deadline.
        {"TextShorterThanAnnounced",
         {PtyResponder::answer(correctHeader + "\x14" + "Quorvellane")},
         false,
         nullptr},
        {"NotUtf8", {PtyResponder::answer(correctHeader + "\x0C" + "Quorvellane\xFF")}, false, ""},
        {"OnlyTwoBytes", {PtyResponder::answer(std::string("rb"))}, false, nullptr},
        {"Silent", {PtyResponder::silence()}, false, nullptr},
        // A device still streaming for an earlier program: its stream frames come first.
        {"AfterStreamFrames",
         {PtyResponder::answer(concat({StreamFrame, StreamFrame, answer}))},
         true,
         "Quorvellane"},
        // ...and the first of them may have lost its beginning on the line.
        {"AfterACutStreamFrame",
         {PtyResponder::answer(
             concat({Bytes(StreamFrame.begin() + 5, StreamFrame.end()), StreamFrame, answer}))},
         true,
         "Quorvellane"},
        // A line that echoes: our own query is no answer.
        {"AfterTheEchoedQuery", {PtyResponder::answer(concat({VersionQuery, answer}))}, true, "Quorvellane"},
    };
}

TEST(DongleDiscovery, AcceptsExactlyTheCandidatesWhoseTextBeginsWithTheDevicesName) {
    TempDir dir("serial");
    const std::vector<VersionCase> cases = versionCases();
    std::vector<std::unique_ptr<PtyResponder>> devices;
    std::set<std::string> accepted;
    for (const VersionCase& c : cases) {
        const std::string name = std::string("ttyACM") + c.name;
        devices.push_back(std::make_unique<PtyResponder>(dir.path(), name, c.script));
        if (c.accepted)
            accepted.insert(name);
    }
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    const double took = secondsSince(start);

    EXPECT_EQ(result.paths, expectedPaths(dir, accepted));
    EXPECT_TRUE(result.unopenable.empty());
    EXPECT_LT(took, 6.0); // all probed at once: one deadline for the silent ones, not one each
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(devices[i]->queries(), 1);
        EXPECT_EQ(devices[i]->received(), VersionQuery);
        EXPECT_TRUE(log.contains(std::string("Definitely this one ttyACM") + cases[i].name + "!"));
        if (cases[i].loggedText != nullptr) {
            EXPECT_TRUE(log.contains(std::string("Got version string: ") + cases[i].loggedText));
        }
        EXPECT_EQ(descriptorsOpenOn(devices[i]->pty().slavePath()), 1); // the probe port is closed
    }
    const std::vector<std::string> lines = log.lines();
    const auto versionLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Got version string: ", 0) == 0;
    });
    EXPECT_EQ(versionLines, std::count_if(cases.begin(), cases.end(),
                                          [](const VersionCase& c) { return c.loggedText != nullptr; }));
}

TEST(DongleDiscovery, TwoDonglesComeBackInWalkOrder) {
    TempDir dir("serial");
    const std::string answer = "Quorvellane 1.1";
    PtyResponder a(dir.path(), "ttyACM0", {PtyResponder::answer(PtyResponder::versionFrame(answer))});
    PtyResponder b(dir.path(), "ttyACM1", {PtyResponder::answer(PtyResponder::versionFrame(answer))});
    PtyResponder other(dir.path(), "ttyACM2",
                       {PtyResponder::answer(PtyResponder::versionFrame("Modem 3.0"))});
    LogCapture log;
    // Without a trailing slash: the paths get one between directory and name.
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_EQ(result.paths, expectedPaths(dir, {"ttyACM0", "ttyACM1"}));
    ASSERT_EQ(result.paths.size(), 2u);
    for (const char* name : {"ttyACM0", "ttyACM1", "ttyACM2"})
        EXPECT_TRUE(log.contains(std::string("Definitely this one ") + name + "!")) << name;
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Got version string: " + answer), 2);
    EXPECT_TRUE(log.contains("Got version string: Modem 3.0"));
    // The other device is told apart from one that stays silent, with what it said.
    const std::vector<std::pair<std::string, std::string>> foreign{{other.linkPath(), "Modem 3.0"}};
    EXPECT_EQ(result.foreign, foreign);
    EXPECT_TRUE(result.silent.empty());
}

TEST(DongleDiscovery, LogsTheStepsOfOneCandidateInOrder) {
    TempDir dir("serial");
    PtyResponder device(dir.path(), "ttyACM7",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path() + "/", "ttyACM");
    EXPECT_EQ(result.paths, std::vector<std::string>{dir.path() + "/ttyACM7"});
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Definitely this one ttyACM7!");
    ASSERT_EQ(lines[1].rfind("Open Result: ", 0), 0u);
    EXPECT_GE(std::stoi(lines[1].substr(13)), 0);
    EXPECT_EQ(lines[2], "Got version string: Quorvellane");
}

TEST(DongleDiscovery, SilentCandidateIsSkippedClosedAndLeftAsItWasFound) {
    TempDir dir("serial");
    // Silent the first time, the dongle's answer the second time.
    PtyResponder device(
        dir.path(), "ttyACM0",
        {PtyResponder::silence(), PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    const termios before = device.pty().slaveSettings();
    ASSERT_NE(before.c_lflag & ICANON, 0u); // cooked, unlike the dongle's settings

    const auto start = std::chrono::steady_clock::now();
    const DiscoveryResult first = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    const double took = secondsSince(start);
    EXPECT_TRUE(first.paths.empty());
    EXPECT_EQ(first.silent, std::vector<std::string>{device.linkPath()});
    EXPECT_TRUE(first.foreign.empty());
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 4.0);

    // Closed: no descriptor, no lock, no exclusive mode, and the line settings as they were.
    EXPECT_EQ(descriptorsOpenOn(device.pty().slavePath()), 1);
    int exclusive = 1;
    ASSERT_EQ(::ioctl(device.pty().ownSlave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    const termios after = device.pty().slaveSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_TRUE(std::equal(std::begin(after.c_cc), std::end(after.c_cc), std::begin(before.c_cc)));

    const DiscoveryResult second = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_EQ(second.paths, std::vector<std::string>{device.linkPath()});
    EXPECT_TRUE(second.silent.empty());
    EXPECT_EQ(device.queries(), 2);
}

TEST(DongleDiscovery, ProbesCandidatesInParallel) {
    TempDir dir("serial");
    std::vector<std::unique_ptr<PtyResponder>> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(std::make_unique<PtyResponder>(dir.path(), "ttyACM" + std::to_string(i),
                                                        std::vector<Reply>{PtyResponder::silence()}));
    const auto start = std::chrono::steady_clock::now();
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    const double took = secondsSince(start);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 6.0); // one after the other would take 16 s
    for (const auto& device : silent) {
        EXPECT_EQ(device->queries(), 1);
        EXPECT_EQ(descriptorsOpenOn(device->pty().slavePath()), 1);
    }
}

TEST(DongleDiscovery, UnpluggedDuringItsProbeIsDroppedAtOnce) {
    TempDir dir("serial");
    PtyResponder gone(dir.path(), "ttyACM0", {PtyResponder::unplug()});
    PtyResponder dongle(dir.path(), "ttyACM1",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    const auto start = std::chrono::steady_clock::now();
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(result.paths, std::vector<std::string>{dongle.linkPath()});
    EXPECT_EQ(gone.queries(), 1);
}

TEST(DongleDiscovery, RecordsCandidatesThatAreBusy) {
    TempDir dir("serial");
    PtyResponder held(dir.path(), "ttyACM0",
                      {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    PtyResponder available(dir.path(), "ttyACM1",
                           {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    SerialPort otherProgram(held.pty().slavePath());
    otherProgram.openPort();

    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_EQ(result.paths, std::vector<std::string>{available.linkPath()});
    ASSERT_EQ(result.unopenable.size(), 1u);
    EXPECT_EQ(result.unopenable[0].path, held.linkPath());
    EXPECT_EQ(result.unopenable[0].reason, OpenFailure::busy);
    EXPECT_EQ(held.queries(), 0); // nothing was written to a port held by someone else
    EXPECT_TRUE(log.contains("Open Result: -1"));
    EXPECT_TRUE(log.contains("Could not write my whole sequence."));
    EXPECT_TRUE(otherProgram.isOpen());
    EXPECT_EQ(descriptorsOpenOn(held.pty().slavePath()), 2); // the pair's own and the holder's
}

TEST(DongleDiscovery, RecordsCandidatesRefusedForLackOfRights) {
    TempDir dir("serial");
    // A terminal whose node nobody may open; no thread of ours serves it, since the check below
    // runs in a forked child.
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0), 0);
    const std::string locked = dir.file("ttyACM0");
    ASSERT_EQ(::symlink(pty.slavePath().c_str(), locked.c_str()), 0);
    // A dangling link fails with ENOENT: a failure that is not kept.
    ASSERT_EQ(::symlink("/nonexistent-qv-node", dir.file("ttyACMmissing").c_str()), 0);
    const std::optional<std::string> problem = runUnprivileged([&]() -> std::string {
        const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
        if (!result.paths.empty())
            return "found a dongle";
        if (result.unopenable.size() != 1)
            return std::to_string(result.unopenable.size()) + " unopenable candidates";
        if (result.unopenable[0].path != locked)
            return "unopenable path " + result.unopenable[0].path;
        if (result.unopenable[0].reason != OpenFailure::permissionDenied)
            return "reason " + std::to_string(static_cast<int>(result.unopenable[0].reason));
        const DiscoveryResult named = DongleDiscovery::probeOnly({locked});
        if (named.unopenable.size() != 1 || named.unopenable[0].reason != OpenFailure::permissionDenied)
            return "probeOnly did not report the refusal";
        return "";
    });
    if (!problem)
        GTEST_SKIP() << "could not drop privileges";
    EXPECT_EQ(*problem, "");
    EXPECT_TRUE(pty.receive(1, 100).empty()); // nothing reached the line
}

TEST(DongleDiscovery, DirectoryThatCannotBeWalkedGivesNothing) {
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices("/nonexistent-qv-dir/", "ttyACM");
    EXPECT_TRUE(result.paths.empty());
    EXPECT_TRUE(result.unopenable.empty());
    EXPECT_TRUE(DongleDiscovery::listDevices("", "ttyACM").paths.empty());
    EXPECT_TRUE(log.lines().empty());
}

// A named path that leads to no node says how: nothing there, a link to nothing, links in a loop;
// a directory that is no folder is named as such. None of them counts as a failed open.
TEST(DongleDiscovery, SaysHowANamedPathOrFolderIsNotThere) {
    TempDir dir("serial");
    const std::string nothing = dir.file("ttyACM-gone");
    const std::string throughFile = dir.file("a-file/ttyACM0");
    const std::string dangling = dir.file("ttyACM-dangling");
    const std::string loop = dir.file("ttyACM-loop");
    ASSERT_EQ(::symlink(dir.file("no-target").c_str(), dangling.c_str()), 0);
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    {
        std::ofstream file(dir.file("a-file"));
        file << "settings";
    }
    LogCapture log;
    const DiscoveryResult named = DongleDiscovery::probeOnly({nothing, dangling, loop, throughFile});
    EXPECT_EQ(named.missing, (std::vector<std::string>{nothing, throughFile}));
    EXPECT_EQ(named.danglingLinks, std::vector<std::string>{dangling});
    EXPECT_EQ(named.linkLoops, std::vector<std::string>{loop});
    EXPECT_TRUE(named.paths.empty());
    EXPECT_TRUE(named.unopenable.empty());
    EXPECT_TRUE(named.silent.empty());
    EXPECT_FALSE(named.missingDirectory);

    struct Folder {
        std::string directory;
        bool missing;
    };
    for (const Folder& f : {Folder{dir.file("no-folder"), true}, Folder{dir.file("a-file"), true},
                            Folder{dir.file("a-file") + "/", true}, Folder{loop, true}, Folder{dir.path(), false}}) {
        SCOPED_TRACE(f.directory);
        const DiscoveryResult walked = DongleDiscovery::listDevices(f.directory, "nothing-matches");
        EXPECT_EQ(walked.missingDirectory, f.missing ? std::optional<std::string>(f.directory) : std::nullopt);
        EXPECT_TRUE(walked.danglingLinks.empty());
        EXPECT_TRUE(walked.missing.empty());
    }
}

TEST(DongleDiscovery, ProbeOnlyTriesExactlyTheGivenPaths) {
    TempDir dir("serial");
    PtyResponder dongle(dir.path(), "any-name",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    PtyResponder notAsked(dir.path(), "ttyACM0",
                          {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    LogCapture log;
    const DiscoveryResult result =
        DongleDiscovery::probeOnly({"/nonexistent-qv-node", dongle.linkPath(), ""});
    EXPECT_EQ(result.paths, std::vector<std::string>{dongle.linkPath()});
    EXPECT_TRUE(result.unopenable.empty());
    EXPECT_EQ(result.missing, (std::vector<std::string>{"/nonexistent-qv-node", ""}));
    EXPECT_TRUE(result.silent.empty()) << "a node that could not be opened was never asked";
    EXPECT_EQ(notAsked.queries(), 0);
    EXPECT_TRUE(log.contains("Definitely this one " + dongle.linkPath() + "!"));
    EXPECT_TRUE(log.contains("Definitely this one /nonexistent-qv-node!"));
    // The empty path cannot even be tried: the port stays closed and its write throws.
    EXPECT_TRUE(log.contains("Caught an error on write"));
    EXPECT_TRUE(log.contains("Could not write my whole sequence.")); // the missing node's -1
}

// --- What discovery must never touch -----------------------------------------------------------

void expectNoFailures(const DiscoveryResult& result) {
    for (const DiscoveryCandidateFailure& failure : result.unopenable)
        ADD_FAILURE() << "reported " << failure.path << " as unopenable (" << static_cast<int>(failure.reason)
                      << ")";
}

TEST(DongleDiscovery, EntriesThatAreNoSerialDeviceAreSkippedSilentlyAndLeftAsTheyWere) {
    TempDir dir("serial");
    const std::vector<NonSerialNode> nodes = makeNonSerialNodes(dir, "ttyACM");
    // A real candidate among them, so that the walk is seen to go on past them.
    PtyResponder dongle(dir.path(), "ttyACMdongle",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    std::set<std::string> mayOpen; // the character device, for the look at its descriptor
    for (const NonSerialNode& node : nodes) {
        if (!node.skipReason.empty())
            std::cout << "[ SKIPPED  ] " << node.kind << ": " << node.skipReason << std::endl;
        else if (node.openedForTheCheck)
            mayOpen.insert(node.name);
    }
    OpenWatch watch;
    watch.watch(dir.path());
    watch.watch(dir.file("ttyACM-dir"));
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_EQ(result.paths, std::vector<std::string>{dongle.linkPath()});
    expectNoFailures(result);
    const std::set<std::string> opened = watch.openedFiles();
    for (const std::string& name : opened)
        EXPECT_EQ(mayOpen.count(name), 1u) << name << " was opened";
    for (const NonSerialNode& node : nodes) {
        SCOPED_TRACE(node.kind);
        if (!node.skipReason.empty())
            continue;
        EXPECT_EQ(node.contents(), node.before);
        // Only a character device gets as far as a probe, which ends at the open.
        EXPECT_EQ(log.contains("Definitely this one " + node.name + "!"), node.characterDevice);
    }
    EXPECT_EQ(dongle.queries(), 1);
}

TEST(DongleDiscovery, ANamedPathThatIsNoSerialDeviceIsReportedAndLeftAsItWas) {
    TempDir dir("serial");
    const std::vector<NonSerialNode> nodes = makeNonSerialNodes(dir, "ttyACM");
    for (const NonSerialNode& node : nodes) {
        SCOPED_TRACE(node.kind);
        if (!node.skipReason.empty()) {
            std::cout << "[ SKIPPED  ] " << node.kind << ": " << node.skipReason << std::endl;
            continue;
        }
        std::vector<std::string> named = {node.path};
        if (node.kind == "block device")
            named.push_back(std::filesystem::read_symlink(node.path).string()); // as in --port /dev/loop0
        for (const std::string& path : named) {
            SCOPED_TRACE(path);
            const DiscoveryResult result = DongleDiscovery::probeOnly({path});
            EXPECT_TRUE(result.paths.empty());
            ASSERT_EQ(result.unopenable.size(), 1u);
            EXPECT_EQ(result.unopenable[0].path, path);
            EXPECT_EQ(result.unopenable[0].reason, OpenFailure::notSerialDevice);
            EXPECT_EQ(node.contents(), node.before);
        }
    }
    // The missing node behind a dangling link is not reported: it is simply not there.
    const std::string dangling = dir.file("ttyACM-gone");
    ASSERT_EQ(::symlink("/nonexistent-qv-node", dangling.c_str()), 0);
    const DiscoveryResult missing = DongleDiscovery::probeOnly({dangling});
    EXPECT_TRUE(missing.paths.empty());
    EXPECT_TRUE(missing.unopenable.empty());
    EXPECT_TRUE(DongleDiscovery::listDevices(dir.path(), "ttyACM-gone").unopenable.empty());
}

TEST(DongleDiscovery, AFolderWhoseNameMatchesIsNotEntered) {
    TempDir dir("serial");
    const std::string folder = dir.file("ttyACM-backups");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string notes = folder + "/notes.txt";
    const std::string text = "Anna: sensitivity 0.4, long hum 1.2 s\n";
    writeFile(notes, text);
    // A terminal inside it is not looked at either: only the directory's own entries count.
    PtyResponder inside(folder, "ttyACM0", {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});

    OpenWatch watch;
    watch.watch(folder);
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_TRUE(result.paths.empty());
    expectNoFailures(result);
    EXPECT_TRUE(watch.openedFiles().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(inside.queries(), 0);
    EXPECT_EQ(fileContents(notes), text);

    // Named on purpose, the file is refused, and still not written to.
    const DiscoveryResult named = DongleDiscovery::probeOnly({notes});
    ASSERT_EQ(named.unopenable.size(), 1u);
    EXPECT_EQ(named.unopenable[0].reason, OpenFailure::notSerialDevice);
    EXPECT_EQ(fileContents(notes), text);
}

TEST(DongleDiscovery, SeveralNamesOfOneNodeCountOnceUnderTheFirstName) {
    TempDir dir("serial");
    PtyResponder dongle(dir.path(), "ttyACM-a",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    for (const char* name : {"ttyACM-b", "ttyACM-c"})
        ASSERT_EQ(::symlink(dongle.pty().slavePath().c_str(), dir.file(name).c_str()), 0);
    // A link to a link leads to the same node as well.
    ASSERT_EQ(::symlink(dir.file("ttyACM-a").c_str(), dir.file("ttyACM-d").c_str()), 0);
    // A node of its own for the same terminal (mknod, as root) is one more name of it.
    bool ownNode = false;
    struct stat slave {};
    if (::geteuid() == 0 && ::stat(dongle.pty().slavePath().c_str(), &slave) == 0)
        ownNode = ::mknod(dir.file("ttyACM-e").c_str(), S_IFCHR | 0600, slave.st_rdev) == 0;
    if (!ownNode)
        std::cout << "[ SKIPPED  ] a node of our own for the terminal: mknod needs root" << std::endl;

    std::vector<std::string> names;
    for (const std::string& name : walkOrder(dir.path()))
        names.push_back(dir.file(name));
    LogCapture log;
    const DiscoveryResult listed = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(listed.paths, std::vector<std::string>{names.front()});
    expectNoFailures(listed); // no name was found busy because another name held the node
    EXPECT_EQ(dongle.queries(), 1);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Definitely this one ", 0) == 0; }),
              1);

    // Named on the command line, in an order of the caller's: the first of them is used.
    const std::vector<std::string> given = {dir.file("ttyACM-c"), dir.file("ttyACM-a"), dir.file("ttyACM-d"),
                                            dongle.pty().slavePath()};
    const DiscoveryResult named = DongleDiscovery::probeOnly(given);
    EXPECT_EQ(named.paths, std::vector<std::string>{given.front()});
    expectNoFailures(named);
    EXPECT_EQ(dongle.queries(), 2);
}

TEST(DongleDiscovery, InputLeftOnTheLineIsThrownAwayBeforeTheQuery) {
    TempDir dir("serial");
    PtyResponder dongle(dir.path(), "ttyACM0",
                        {PtyResponder::answer(PtyResponder::versionFrame("Quorvellane"))});
    // What an earlier program left unread: stream frames, a version answer that is not ours to
    // judge by, and half a frame.
    dongle.pty().send(concat({StreamFrame, PtyResponder::versionFrame("Vibrotronix"), StreamFrame,
                              Bytes(StreamFrame.begin(), StreamFrame.begin() + 6)}));
    LogCapture log;
    const DiscoveryResult result = DongleDiscovery::listDevices(dir.path(), "ttyACM");
    EXPECT_EQ(result.paths, std::vector<std::string>{dongle.linkPath()});
    EXPECT_FALSE(log.contains("Got version string: Vibrotronix"));
    EXPECT_TRUE(log.contains("Got version string: Quorvellane"));
}

} // namespace
