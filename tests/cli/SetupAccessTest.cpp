// setup-access against a sysfs tree and a dev tree built in a temporary directory (laid out as the
// kernel lays out a CDC-ACM device), a temporary rules folder and a fake udevadm that writes down
// each call. The command runs in this process with those roots; the program itself only ever uses
// the real ones.
#include "SetupAccess.h"
#include "FakeQuorvellane.h"
#include "FakeSysfs.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace fake_sysfs;

// The rule for a dongle whose USB IDs are 2341:8036, as the file must hold it, byte for byte.
const std::string Rule2341 =
    "# Written by \"quorvellane-cli setup-access\", which replaces this file when it runs again.\n"
    "# The Quorvellane dongle (USB 2341:8036): for the person at this computer, and not for ModemManager.\n"
    "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"8036\", TAG+=\"uaccess\"\n"
    "ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"8036\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A machine in a temporary directory: sysfs and /dev (with a root hub whose IDs must never be
// taken for the dongle's), the rules folder and udevadm.
class FakeMachine : public FakeTrees {
public:
    FakeMachine() : rules(dir.file("rules.d")) {
        fs::create_directories(rules);
        setUdevadmStatus(0);
    }

    using FakeTrees::addDeviceNumber;
    // <sys>/dev/char/<major>:<minor> for the character device at `node`, pointing at a class directory.
    void addDeviceNumber(const std::string& node, const fs::path& classDevice) {
        struct stat st {};
        ASSERT_EQ(::stat(node.c_str(), &st), 0) << node;
        addDeviceNumber(st.st_rdev, classDevice);
    }

    // The fake udevadm writes its arguments, one call a line, and exits with `status`.
    void setUdevadmStatus(int status) {
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + callLog().string() + "'\nexit " +
                                   std::to_string(status) + "\n";
        writeFile(udevadm(), script);
        fs::permissions(udevadm(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    }

    SetupAccessSystem system(bool root = true) const {
        SetupAccessSystem s;
        // The nodes of these trees are plain files: asking one is answered here, as the dongle
        // answers, and written down.
        s.probe = [asked = _asked](const std::vector<std::string>& nodes) {
            asked->insert(asked->end(), nodes.begin(), nodes.end());
            DiscoveryResult result;
            result.paths = nodes;
            result.versions.assign(nodes.size(), "Quorvellane 1.1");
            return result;
        };
        s.sysRoot = sys.string();
        s.devRoot = dev.string();
        s.donglePrefix = "ttyACM";
        s.rulesDirectory = rules.string();
        // The first place has no udevadm: the second is used.
        s.udevadmPaths = {dir.file("missing/udevadm"), udevadm().string()};
        s.runsAsRoot = root;
        return s;
    }

    fs::path udevadm() const { return dir.file("bin/udevadm"); }
    fs::path callLog() const { return dir.file("udevadm-calls"); }
    std::string calls() const { return fs::exists(callLog()) ? readFile(callLog()) : std::string(); }
    fs::path ruleFile() const { return rules / "70-quorvellane.rules"; }
    // The two calls, as the fake writes them down, for the tty `tty`.
    std::string expectedCalls(const std::string& tty) const {
        return "control --reload-rules\ntrigger --action=change --settle " + sys.string() + "/class/tty/" +
               tty + "\n";
    }
    // The names in the rules folder.
    std::vector<std::string> rulesEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(rules))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The nodes the command asked whether they are the dongle, in order.
    const std::vector<std::string>& asked() const { return *_asked; }

    fs::path rules;

private:
    std::shared_ptr<std::vector<std::string>> _asked = std::make_shared<std::vector<std::string>>();
};

const Attributes Dongle2341 = {{"idVendor", "2341\n"}, {"idProduct", "8036\n"}, {"serial", "QV-0042\n"}};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome setupAccess(const SetupAccessSystem& system, std::optional<std::string> port, bool dryRun = false) {
    std::ostringstream out;
    std::ostringstream err;
    Outcome run;
    run.status = runSetupAccess(SetupAccessRequest{std::move(port), dryRun}, system, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SetupAccess, TheRuleTextIsLowerCaseHexWithOurHeaderFirst) {
    EXPECT_EQ(setup_access::ruleText(0x2341, 0x8036), Rule2341);
    const std::string rule = setup_access::ruleText(0xABCD, 0x00e1);
    EXPECT_TRUE(contains(rule, "ATTRS{idVendor}==\"abcd\", ATTRS{idProduct}==\"00e1\", TAG+=\"uaccess\""));
    EXPECT_TRUE(setup_access::isOurs(rule));
    EXPECT_FALSE(setup_access::isOurs("# my own rules\n" + rule));
    EXPECT_FALSE(
        setup_access::isOurs(setup_access::headerLine())); // the line, not a file that starts with it
}

TEST(SetupAccess, ADryRunPrintsTheExactRuleAndTheCommandsAndChangesNothing) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root ? "as root" : "not as root");
        const Outcome run = setupAccess(machine.system(root), machine.node("ttyACM0"), true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(contains(run.out, machine.ruleFile().string() + ":\n\n" + Rule2341 + "\n")) << run.out;
        EXPECT_TRUE(contains(run.out, "  " + machine.udevadm().string() + " control --reload-rules\n"))
            << run.out;
        EXPECT_TRUE(contains(run.out, "  " + machine.udevadm().string() +
                                          " trigger --action=change --settle " + machine.sys.string() +
                                          "/class/tty/ttyACM0\n"))
            << run.out;
        EXPECT_TRUE(machine.rulesEntries().empty());
        EXPECT_EQ(machine.calls(), "");
    }
}

TEST(SetupAccess, WritesTheRuleAndCallsUdevadmOnceAndASecondRunChangesNothing) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    // The file is for udev and everyone to read, whatever the umask of whoever ran sudo.
    const mode_t oldMask = ::umask(077);
    const Outcome first = setupAccess(machine.system(), machine.node("ttyACM0"));
    ::umask(oldMask);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readFile(machine.ruleFile()), Rule2341);
    struct stat written {};
    ASSERT_EQ(::lstat(machine.ruleFile().c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(written.st_mode & 07777, 0644u);
    EXPECT_EQ(machine.calls(), machine.expectedCalls("ttyACM0"));
    EXPECT_EQ(machine.rulesEntries(), std::vector<std::string>{"70-quorvellane.rules"}); // no temporary left
    EXPECT_TRUE(contains(first.out, "Wrote " + machine.ruleFile().string())) << first.out;
    EXPECT_TRUE(contains(first.out, "2341:8036")) << first.out;
    // uaccess is for the local seat; SSH users are pointed to the group.
    EXPECT_TRUE(contains(first.out, "local seat")) << first.out;
    EXPECT_TRUE(contains(first.out, "SSH")) << first.out;
    EXPECT_TRUE(contains(first.out, "dialout")) << first.out;

    const Outcome second = setupAccess(machine.system(), machine.node("ttyACM0"));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(contains(second.out, "nothing was changed")) << second.out;
    EXPECT_EQ(machine.calls(), machine.expectedCalls("ttyACM0")); // still the two calls of the first run
    struct stat after {};
    ASSERT_EQ(::lstat(machine.ruleFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, written.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, written.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
}

TEST(SetupAccess, AnEarlierFileOfOursIsReplaced) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM3", "1-4", {{"idVendor", "1A86\n"}, {"idProduct", "55d4\n"}});
    writeFile(machine.ruleFile(), setup_access::ruleText(0x2341, 0x8036));
    const Outcome run = setupAccess(machine.system(), machine.node("ttyACM3"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(machine.ruleFile()), setup_access::ruleText(0x1a86, 0x55d4));
    EXPECT_TRUE(contains(readFile(machine.ruleFile()), "ATTRS{idVendor}==\"1a86\""));
    EXPECT_EQ(machine.calls(), machine.expectedCalls("ttyACM3"));
    EXPECT_TRUE(contains(run.out, "Replaced " + machine.ruleFile().string())) << run.out;
    // The dongles of the old rule are named: they lose the access it gave them.
    EXPECT_TRUE(contains(run.out, "is for the USB IDs 2341:8036: dongles with those IDs lose the access"))
        << run.out;
}

// What stands at the rule file's name and is not ours is left exactly as it is, and nothing is run.
TEST(SetupAccess, WhatIsNotOursAtTheRuleFilesNameIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const FakeMachine&)> make;
        std::string said;
    };
    const Case cases[] = {
        {"a file of someone else's",
         [](const FakeMachine& m) {
             writeFile(m.ruleFile(), "# my dongle\nSUBSYSTEM==\"tty\", MODE=\"0666\"\n");
         },
         "was not written by quorvellane-cli setup-access"},
        {"our header further down",
         [](const FakeMachine& m) { writeFile(m.ruleFile(), "# mine\n" + Rule2341); },
         "was not written by quorvellane-cli setup-access"},
        {"a symbolic link to a file of ours",
         [](const FakeMachine& m) {
             writeFile(m.dir.file("elsewhere.rules"), Rule2341);
             fs::create_symlink(m.dir.file("elsewhere.rules"), m.ruleFile());
         },
         "is a symbolic link"},
        {"a dangling symbolic link",
         [](const FakeMachine& m) { fs::create_symlink(m.dir.file("nowhere"), m.ruleFile()); },
         "is a symbolic link"},
        {"a directory", [](const FakeMachine& m) { fs::create_directories(m.ruleFile()); },
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
        c.make(machine);
        const bool wasLink = fs::is_symlink(machine.ruleFile());
        const std::string before =
            fs::is_regular_file(machine.ruleFile()) ? readFile(machine.ruleFile()) : "";
        const std::string elsewhere = readFile(machine.dir.file("elsewhere.rules"));

        const Outcome run = setupAccess(machine.system(), machine.node("ttyACM0"));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.said)) << run.err;
        EXPECT_TRUE(contains(run.err, "left alone")) << run.err;
        // The person is told what to add by hand.
        EXPECT_TRUE(contains(run.err, Rule2341)) << run.err;
        EXPECT_EQ(fs::is_symlink(machine.ruleFile()), wasLink);
        if (!wasLink && fs::is_regular_file(machine.ruleFile())) {
            EXPECT_EQ(readFile(machine.ruleFile()), before);
        }
        EXPECT_EQ(readFile(machine.dir.file("elsewhere.rules")), elsewhere);
        EXPECT_EQ(machine.rulesEntries(), std::vector<std::string>{"70-quorvellane.rules"});
        EXPECT_EQ(machine.calls(), "");
    }
}

// The IDs go into a root-owned file that udev reads: anything but four hex digits is refused.
TEST(SetupAccess, IdsThatAreNotFourHexDigitsWriteNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"23x1\n", "8036\n"},   {"12345\n", "8036\n"}, {"234\n", "8036\n"},
        {"2341 \n", "8036\n"},  {"\n", "8036\n"},      {"2341\n", "80\"6\n"},
        {"2341\n", "8036\n\n"}, {"2341\n", "-036\n"},  {"2341\n", "8036\", MODE=\"0666\n"},
    };
    for (const auto& [vendor, product] : cases) {
        SCOPED_TRACE("idVendor " + vendor + " idProduct " + product);
        FakeMachine machine;
        machine.addUsbTty("ttyACM0", "1-2", {{"idVendor", vendor}, {"idProduct", product}});
        for (const bool dryRun : {false, true}) {
            const Outcome run = setupAccess(machine.system(), machine.node("ttyACM0"), dryRun);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(contains(run.err, "exactly four hex digits")) << run.err;
            EXPECT_TRUE(contains(run.err, "nothing was written")) << run.err;
            EXPECT_FALSE(contains(run.out, "ATTRS")) << run.out;
        }
        EXPECT_TRUE(machine.rulesEntries().empty());
        EXPECT_EQ(machine.calls(), "");
    }
}

TEST(SetupAccess, WithoutAUsbDeviceOrADongleNothingIsWritten) {
    FakeMachine machine;
    machine.addPlatformTty("ttyS0");
    struct Case {
        std::optional<std::string> port;
        std::string said;
    };
    const Case cases[] = {
        {machine.node("ttyS0"), "Could not find the USB device of " + machine.node("ttyS0")},
        {machine.node("ttyACM9"), "Could not find the USB device of " + machine.node("ttyACM9")},
        // No --port and no node in the dev tree that answers.
        {std::nullopt, "Could not detect Quorvellane Dongle."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const Outcome run = setupAccess(machine.system(), c.port);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.said)) << run.err;
        EXPECT_TRUE(contains(run.err, "othing was written")) << run.err;
        EXPECT_TRUE(machine.rulesEntries().empty());
        EXPECT_EQ(machine.calls(), "");
    }
}

TEST(SetupAccess, NotRootGivesTheExactCommandToRunAndWritesNothing) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    const Outcome run = setupAccess(machine.system(false), machine.node("ttyACM0"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        contains(run.err, "\n  sudo quorvellane-cli setup-access --port " + machine.node("ttyACM0") + "\n"))
        << run.err;
    EXPECT_TRUE(machine.rulesEntries().empty());
    EXPECT_EQ(machine.calls(), "");

    // A path the shell would split or expand is quoted, so that the command can be pasted as it is.
    const std::string odd = machine.dev.string() + "/my dongle's $node";
    const Outcome quoted = setupAccess(machine.system(false), odd);
    EXPECT_TRUE(contains(quoted.err, "sudo quorvellane-cli setup-access --port '" + machine.dev.string() +
                                         "/my dongle'\\''s $node'\n"))
        << quoted.err;
}

TEST(SetupAccess, ShellWordsQuoteOnlyWhatNeedsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"/dev/serial/by-id/usb-Quorvellane_Dongle_QV-0042-if00",
         "/dev/serial/by-id/usb-Quorvellane_Dongle_QV-0042-if00"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$(reboot)", "'$(reboot)'"},
        {"", "''"},
    };
    for (const auto& [text, word] : cases)
        EXPECT_EQ(setup_access::shellWord(text), word) << text;
}

// Without --port the node that answers as the dongle is the one; its sysfs entry is found by its
// device number, as for a node outside the dev root's own names.
TEST(SetupAccess, FindsTheOneDongleThatAnswers) {
    FakeMachine machine;
    FakeQuorvellane fake(machine.dev.string(), "ttyACM0");
    fake.start();
    const fs::path classDevice = machine.addUsbTty("ttyACM7", "1-3", Dongle2341);
    fs::remove(machine.dev / "ttyACM7"); // only the fake's node is in the dev tree
    machine.addDeviceNumber(fake.slavePath(), classDevice);

    const Outcome run = setupAccess(machine.system(), std::nullopt);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(machine.ruleFile()), Rule2341);
    EXPECT_EQ(machine.calls(), machine.expectedCalls("ttyACM7"));
    EXPECT_TRUE(contains(run.out, fake.linkPath())) << run.out;
}

// A node that cannot be asked (here: held by another program) is never written for, but it is
// named in the sudo command and shown in a dry run without root, each time with a word that it was
// not asked. A dry run as root ends as the real run does.
TEST(SetupAccess, ANodeThatCannotBeAskedIsOnlyTakenWhereNothingIsWritten) {
    FakeMachine machine;
    FakeQuorvellane fake(machine.dev.string(), "ttyACM0");
    fake.start();
    const fs::path classDevice = machine.addUsbTty("ttyACM7", "1-3", Dongle2341);
    fs::remove(machine.dev / "ttyACM7");
    machine.addDeviceNumber(fake.slavePath(), classDevice);
    const int holder = ::open(fake.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const Outcome dryRun = setupAccess(machine.system(false), std::nullopt, true);
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_TRUE(contains(dryRun.out, "could not be asked whether it is the dongle (it is in use)"))
        << dryRun.out;
    EXPECT_TRUE(contains(dryRun.out, "Not checked: whether " + fake.linkPath() + " answers as the dongle"))
        << dryRun.out;
    EXPECT_TRUE(contains(dryRun.out, Rule2341)) << dryRun.out;

    const Outcome rootDryRun = setupAccess(machine.system(), std::nullopt, true);
    EXPECT_EQ(rootDryRun.status, 1) << rootDryRun.out;
    EXPECT_TRUE(contains(rootDryRun.err, "--port PATH")) << rootDryRun.err;
    EXPECT_FALSE(contains(rootDryRun.out, Rule2341)) << rootDryRun.out;

    const Outcome notRoot = setupAccess(machine.system(false), std::nullopt);
    EXPECT_EQ(notRoot.status, 1);
    EXPECT_TRUE(contains(notRoot.err, "could not be asked")) << notRoot.err;
    EXPECT_TRUE(contains(notRoot.err, "sudo quorvellane-cli setup-access --port " + fake.linkPath() + "\n"))
        << notRoot.err;

    const Outcome root = setupAccess(machine.system(), std::nullopt);
    EXPECT_EQ(root.status, 1);
    EXPECT_TRUE(contains(root.err, fake.linkPath())) << root.err; // listed as the node in use
    EXPECT_TRUE(contains(root.err, "--port PATH")) << root.err;
    ::close(holder);
    EXPECT_TRUE(machine.rulesEntries().empty());
    EXPECT_EQ(machine.calls(), "");
}

TEST(SetupAccess, AFailedUdevadmLeavesTheRuleAndSaysItTakesEffectOnReplugging) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    machine.setUdevadmStatus(3);
    const Outcome run = setupAccess(machine.system(), machine.node("ttyACM0"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "control --reload-rules\" failed with status 3")) << run.err;
    EXPECT_TRUE(contains(run.err, "unplugged and plugged in again")) << run.err;
    EXPECT_EQ(readFile(machine.ruleFile()), Rule2341);
    EXPECT_EQ(machine.calls(), "control --reload-rules\n"); // the trigger is not tried after a failed reload
}

TEST(SetupAccess, WithoutUdevadmNothingIsWritten) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    SetupAccessSystem system = machine.system();
    system.udevadmPaths = {machine.dir.file("missing/udevadm")};
    const Outcome run = setupAccess(system, machine.node("ttyACM0"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "udevadm was not found")) << run.err;
    EXPECT_TRUE(machine.rulesEntries().empty());
}

// Only a tty with a USB device above it is opened, asked or written for: a USB keyboard's raw node
// (found by its device number) has USB IDs too, and is refused before anything is opened.
TEST(SetupAccess, AUsbCharacterDeviceThatIsNoTtyIsRefusedBeforeItIsOpened) {
    FakeMachine machine;
    const fs::path classDevice = machine.addUsbCharDevice("hidraw", "hidraw0", "1-5",
                                                          {{"idVendor", "046d\n"}, {"idProduct", "c31c\n"}});
    machine.addDeviceNumber("/dev/null", classDevice);
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real run");
        const Outcome run = setupAccess(machine.system(), "/dev/null", dryRun);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, "Could not find the USB device of /dev/null")) << run.err;
        EXPECT_TRUE(contains(run.err, "class/tty")) << run.err;
        EXPECT_FALSE(contains(run.out, "046d")) << run.out;
    }
    EXPECT_TRUE(machine.asked().empty());
    EXPECT_TRUE(machine.rulesEntries().empty());
    EXPECT_EQ(machine.calls(), "");
}

// A node named with --port is asked, as root, whether it is the dongle, after sysfs has told that
// it is a USB tty; one that is not the dongle gets no rule, in a real run and a dry run alike.
TEST(SetupAccess, ANamedNodeThatIsNotTheDongleGetsNoRule) {
    struct Case {
        const char* what;
        std::function<void(DiscoveryResult&, const std::string&)> answer;
        std::string said;
    };
    const Case cases[] = {
        {"silent", [](DiscoveryResult& r, const std::string& n) { r.silent = {n}; }, "stayed silent"},
        {"another device",
         [](DiscoveryResult& r, const std::string& n) {
             r.foreign = {{n, "Other board 2.0"}};
         },
         "version text of another device"},
        {"in use",
         [](DiscoveryResult& r, const std::string& n) {
             r.unopenable = {{n, OpenFailure::busy}};
         },
         "is in use by another program"},
        {"no terminal",
         [](DiscoveryResult& r, const std::string& n) {
             r.unopenable = {{n, OpenFailure::notSerialDevice}};
         },
         "is not a serial device"},
        {"gone", [](DiscoveryResult& r, const std::string& n) { r.missing = {n}; }, "There is nothing at"},
        {"nothing known", [](DiscoveryResult&, const std::string&) {}, "could not be opened and asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
        SetupAccessSystem system = machine.system();
        std::vector<std::string> asked;
        system.probe = [&](const std::vector<std::string>& nodes) {
            asked.insert(asked.end(), nodes.begin(), nodes.end());
            DiscoveryResult result;
            c.answer(result, nodes.front());
            return result;
        };
        for (const bool dryRun : {false, true}) {
            const Outcome run = setupAccess(system, machine.node("ttyACM0"), dryRun);
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_TRUE(contains(run.err, c.said)) << run.err;
            EXPECT_TRUE(contains(run.err, "nothing was written")) << run.err;
            EXPECT_FALSE(contains(run.out, "ATTRS")) << run.out;
        }
        EXPECT_EQ(asked, (std::vector<std::string>{machine.node("ttyACM0"), machine.node("ttyACM0")}));
        EXPECT_TRUE(machine.rulesEntries().empty());
        EXPECT_EQ(machine.calls(), "");
    }
}

// Asked for real: a device on the line that answers with another version text gets no rule; the
// dongle gets its rule; and either way the line settings are as they were before.
TEST(SetupAccess, TheRealProbeAsksTheNamedNodeAndLeavesItsLineSettings) {
    for (const bool isDongle : {false, true}) {
        SCOPED_TRACE(isDongle ? "the dongle" : "another device");
        FakeMachine machine;
        FakeQuorvellane fake(machine.dev.string(), "ttyACM0");
        if (!isDongle)
            fake.setVersionText("Other board 2.0");
        fake.start();
        const fs::path classDevice = machine.addUsbTty("ttyACM7", "1-3", Dongle2341);
        fs::remove(machine.dev / "ttyACM7");
        machine.addDeviceNumber(fake.slavePath(), classDevice);
        SetupAccessSystem system = machine.system();
        system.probe = &DongleDiscovery::probeOnly;

        // Settings of someone else's program: a slow speed, no raw mode.
        const int line = ::open(fake.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(line, 0);
        termios before{};
        ASSERT_EQ(::tcgetattr(line, &before), 0);
        ::cfsetispeed(&before, B1200);
        ::cfsetospeed(&before, B1200);
        before.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(::tcsetattr(line, TCSANOW, &before), 0);
        ASSERT_EQ(::tcgetattr(line, &before), 0);

        const Outcome run = setupAccess(system, fake.slavePath());
        termios after{};
        ASSERT_EQ(::tcgetattr(line, &after), 0);
        ::close(line);
        EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        if (isDongle) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readFile(machine.ruleFile()), Rule2341);
        } else {
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_TRUE(contains(run.err, "another device")) << run.err;
            EXPECT_TRUE(machine.rulesEntries().empty());
            EXPECT_EQ(machine.calls(), "");
        }
    }
}

// A file that holds the rule but that someone other than root may change is written anew: udev
// reads it as root.
TEST(SetupAccess, TheRuleInAFileOthersMayChangeIsWrittenAnew) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        std::string said;
    };
    const Case cases[] = {
        {"writable by everyone", 0666, 0, "may be changed by others than root (mode 0666)"},
        {"writable by its group", 0664, 0, "may be changed by others than root (mode 0664)"},
        {"owned by another user", 0644, 4242, "is owned by user 4242, not by root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
        writeFile(machine.ruleFile(), Rule2341);
        ASSERT_EQ(::chmod(machine.ruleFile().c_str(), c.mode), 0);
        ASSERT_EQ(::chown(machine.ruleFile().c_str(), c.owner, 0), 0);
        struct stat planted {};
        ASSERT_EQ(::lstat(machine.ruleFile().c_str(), &planted), 0);

        const Outcome dryRun = setupAccess(machine.system(), machine.node("ttyACM0"), true);
        EXPECT_EQ(dryRun.status, 0) << dryRun.err;
        EXPECT_TRUE(contains(dryRun.out, c.said + ": it would be written anew")) << dryRun.out;
        EXPECT_EQ(machine.calls(), "");

        const Outcome run = setupAccess(machine.system(), machine.node("ttyACM0"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(contains(run.out, c.said + ": it is written anew")) << run.out;
        EXPECT_TRUE(contains(run.out, "Replaced " + machine.ruleFile().string())) << run.out;
        struct stat written {};
        ASSERT_EQ(::lstat(machine.ruleFile().c_str(), &written), 0);
        EXPECT_NE(written.st_ino, planted.st_ino);
        EXPECT_EQ(written.st_mode & 07777, 0644u);
        EXPECT_EQ(written.st_uid, 0u);
        EXPECT_EQ(readFile(machine.ruleFile()), Rule2341);
        EXPECT_EQ(machine.calls(), machine.expectedCalls("ttyACM0"));
    }
}

// A dry run makes the real run's checks and ends with its status, changing nothing.
TEST(SetupAccess, ADryRunEndsAsTheRealRunWould) {
    struct Case {
        const char* what;
        std::function<void(const FakeMachine&, SetupAccessSystem&)> make;
        int status;
        std::string said; // in the dry run's output or errors
    };
    const Case cases[] = {
        {"no udevadm",
         [](const FakeMachine& m, SetupAccessSystem& s) { s.udevadmPaths = {m.dir.file("missing/udevadm")}; },
         1, "udevadm was not found"},
        {"a file of someone else's",
         [](const FakeMachine& m, SetupAccessSystem&) { writeFile(m.ruleFile(), "# mine\n"); }, 1,
         "was not written by quorvellane-cli setup-access"},
        {"a symbolic link",
         [](const FakeMachine& m, SetupAccessSystem&) {
             fs::create_symlink(m.dir.file("nowhere"), m.ruleFile());
         },
         1, "is a symbolic link"},
        {"no rules folder", [](const FakeMachine& m, SetupAccessSystem&) { fs::remove_all(m.rules); }, 1,
         "Could not open the rules folder"},
        {"the rule already there",
         [](const FakeMachine& m, SetupAccessSystem&) {
             writeFile(m.ruleFile(), Rule2341);
             fs::permissions(m.ruleFile(), fs::perms(0644));
         },
         0, "nothing was changed"},
        {"nothing there yet", [](const FakeMachine&, SetupAccessSystem&) {}, 0, "would write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
        SetupAccessSystem system = machine.system();
        c.make(machine, system);
        const bool hadRules = fs::exists(machine.rules);
        const std::vector<std::string> entries =
            hadRules ? machine.rulesEntries() : std::vector<std::string>{};
        const std::string before =
            fs::is_regular_file(machine.ruleFile()) ? readFile(machine.ruleFile()) : "";

        const Outcome dryRun = setupAccess(system, machine.node("ttyACM0"), true);
        EXPECT_EQ(dryRun.status, c.status) << dryRun.out << dryRun.err;
        EXPECT_TRUE(contains(dryRun.out + dryRun.err, c.said)) << dryRun.out << dryRun.err;
        EXPECT_EQ(machine.calls(), "");
        EXPECT_EQ(fs::exists(machine.rules), hadRules);
        if (hadRules) {
            EXPECT_EQ(machine.rulesEntries(), entries);
        }
        if (fs::is_regular_file(machine.ruleFile())) {
            EXPECT_EQ(readFile(machine.ruleFile()), before);
        }

        const Outcome real = setupAccess(system, machine.node("ttyACM0"));
        EXPECT_EQ(real.status, c.status) << real.out << real.err;
    }
}

// Without root a dry run cannot ask the node: it says so, and goes on with the other checks.
TEST(SetupAccess, ADryRunWithoutRootNamesTheQuestionItDidNotAsk) {
    FakeMachine machine;
    machine.addUsbTty("ttyACM0", "1-2", Dongle2341);
    const Outcome run = setupAccess(machine.system(false), machine.node("ttyACM0"), true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(
        contains(run.out, "Not checked: whether " + machine.node("ttyACM0") + " answers as the dongle"))
        << run.out;
    EXPECT_TRUE(machine.asked().empty());
    const Outcome root = setupAccess(machine.system(), machine.node("ttyACM0"), true);
    EXPECT_FALSE(contains(root.out, "Not checked")) << root.out;
    EXPECT_EQ(machine.asked(), std::vector<std::string>{machine.node("ttyACM0")});
}

TEST(SetupAccess, TheIdsOfARuleOfOursAreReadBack) {
    EXPECT_EQ(setup_access::idsGiven(Rule2341), std::vector<std::string>{"2341:8036"});
    EXPECT_EQ(setup_access::idsGiven(setup_access::ruleText(0xABCD, 0x00e1)),
              std::vector<std::string>{"abcd:00e1"});
    EXPECT_TRUE(setup_access::idsGiven("# mine\n" + Rule2341).empty()); // not ours
    const std::string twoRules = Rule2341 + "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", "
                                            "ATTRS{idProduct}==\"55d4\", TAG+=\"uaccess\"\n"
                                            "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"zz\", TAG+=\"uaccess\"\n";
    EXPECT_EQ(setup_access::idsGiven(twoRules), (std::vector<std::string>{"2341:8036", "1a86:55d4"}));
}

TEST(SetupAccess, TheRealSystemIsTheFixedOne) {
    const SetupAccessSystem real = SetupAccessSystem::real();
    EXPECT_EQ(real.sysRoot, "/sys");
    EXPECT_EQ(real.devRoot, "/dev");
    EXPECT_EQ(real.rulesDirectory, "/etc/udev/rules.d");
    EXPECT_EQ(real.udevadmPaths, (std::vector<std::string>{"/usr/bin/udevadm", "/bin/udevadm"}));
    EXPECT_EQ(real.runsAsRoot, ::geteuid() == 0);
}

} // namespace
