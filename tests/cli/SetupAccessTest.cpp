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
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

    fs::path rules;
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
// named in the sudo command and shown in a dry run, each time with a word that it was not asked.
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

    const Outcome dryRun = setupAccess(machine.system(), std::nullopt, true);
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_TRUE(contains(dryRun.out, "could not be asked whether it is the dongle (it is in use)"))
        << dryRun.out;
    EXPECT_TRUE(contains(dryRun.out, Rule2341)) << dryRun.out;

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

TEST(SetupAccess, TheRealSystemIsTheFixedOne) {
    const SetupAccessSystem real = SetupAccessSystem::real();
    EXPECT_EQ(real.sysRoot, "/sys");
    EXPECT_EQ(real.devRoot, "/dev");
    EXPECT_EQ(real.rulesDirectory, "/etc/udev/rules.d");
    EXPECT_EQ(real.udevadmPaths, (std::vector<std::string>{"/usr/bin/udevadm", "/bin/udevadm"}));
    EXPECT_EQ(real.runsAsRoot, ::geteuid() == 0);
}

} // namespace
