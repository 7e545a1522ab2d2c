// What a settings file is written over: only a regular file or a new name, reached directly or
// through symbolic links, and a file name is taken as the bytes the file system stores.
#include "LogCapture.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Types = QuorvellaneModelTypes;

// Each call builds equal settings, so a test can write one copy and compare with another. 0.25 and
// 2.75 are exact in binary, which lets a loaded file be compared with == without rounding trouble.
QuorvellaneSettings sampleSettings() {
    QuorvellaneSettings s;
    s.outputPath = Types::OutputPath::BTKeyboard;
    s.outputMode = Types::OutputMode::LongShort;
    s.longEnabled = false;
    s.shortEnabled = true;
    s.outputKeys = {Types::OutputKey::F4, Types::OutputKey::Tab, Types::OutputKey::Num2};
    s.clarity = 0.25f;
    s.cutoff = 2.75f;
    return s;
}

// The expected bytes come from the writer's own text function. The tests here therefore check
// where the bytes land and that they are complete; whether they mean the right thing is left to
// the loads that follow.
std::string documentBytes() {
    return QuorvellaneXMLWriter::documentText(sampleSettings()).toStdString();
}

// The umask for the life of a test; new files get 0666 less it.
class ScopedUmask {
public:
    // umask has no call that only reads it: setting the new mask is what returns the old one. The
    // mask belongs to the whole process, so it also applies to files made by the code under test.
    explicit ScopedUmask(mode_t mask) : _previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_previous); }
    // A copy would put the old mask back a second time, possibly in the middle of another scope.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t _previous;
};

// A new file gets 0666 less 027, which is 0640. The existing file's 0604 is a different value, so
// the mode alone tells whether the old bits were kept or the umask was applied.
constexpr mode_t testUmask = 027;
constexpr mode_t existingFileMode = 0604; // differs from what the umask gives a new file

// One entry of a folder as lstat sees it, with a link's text and a regular file's bytes; FIFOs,
// nodes and sockets are never opened.
struct EntryState {
    mode_t mode = 0; // kind and permission bits
    dev_t rdev = 0;
    // Tells an untouched entry from one that was removed and made again with the same mode and
    // bytes.
    ino_t inode = 0;
    std::string linkText;
    std::string contents;
    // Compares each field above. Times are not recorded, so an entry that was merely read still
    // counts as unchanged.
    friend bool operator==(const EntryState&, const EntryState&) = default;
};

// Prints the number of bytes and not the bytes, so two states that differ only in contents of
// equal length look alike in a failure message. The stream is set back to decimal after the mode.
std::ostream& operator<<(std::ostream& out, const EntryState& e) {
    return out << "{mode " << std::oct << e.mode << std::dec << ", rdev " << e.rdev << ", inode " << e.inode
               << ", link \"" << e.linkText << "\", " << e.contents.size() << " bytes}";
}

using Snapshot = std::map<std::string, EntryState>; // by name relative to the folder

std::string fileBytes(const std::string& path) {
    std::string bytes;
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. A link found where
    // a regular file is expected thus gives the marker text, which matches no document, instead of
    // the bytes of its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

// Call it once before and once after the action and compare the two maps; an added, missing or
// altered entry makes them unequal. The root must come without a trailing slash, because the names
// are cut by its length.
Snapshot snapshot(const std::string& root) {
    Snapshot result;
    // The iterator does not enter folders through symbolic links by default, so a link to a folder
    // stays a single entry and a link loop cannot trap the walk.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().native();
        struct stat info {};
        // stat would describe the target of a link and fail on a dangling one; lstat describes the
        // link itself.
        if (::lstat(path.c_str(), &info) != 0) {
            ADD_FAILURE() << "lstat " << path << ": " << std::strerror(errno);
            continue;
        }
        EntryState state;
        state.mode = info.st_mode;
        state.rdev = info.st_rdev;
        state.inode = info.st_ino;
        if (S_ISLNK(info.st_mode)) {
            char link[4096];
            // readlink adds no terminating zero, so the string is built from the returned length.
            const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
            state.linkText = n >= 0 ? std::string(link, static_cast<size_t>(n)) : "<unreadable>";
        } else if (S_ISREG(info.st_mode)) {
            state.contents = fileBytes(path);
        }
        // With the root "/tmp/x", the path "/tmp/x/sub/link.xml" becomes "sub/link.xml"; the extra
        // 1 removes the slash.
        result[path.substr(root.size() + 1)] = state;
    }
    return result;
}

// The mode is set by fchmod after the open because the umask trims a mode given to open: 0604
// under 027 would end up as 0600. A failed ASSERT here leaves only this helper, so a caller that
// depends on the file has to check for a fatal failure itself.
void putFile(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::close(fd), 0);
}

// The text comes first and the link's own path second, as in symlink. The text is stored
// unresolved: a relative one is later read from the folder that holds the link, and its target
// need not exist.
void putLink(const std::string& text, const std::string& path) {
    ASSERT_EQ(::symlink(text.c_str(), path.c_str()), 0) << path << ": " << std::strerror(errno);
}

void putFolder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path << ": " << std::strerror(errno);
}

void putFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path << ": " << std::strerror(errno);
}

void putSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below also takes the terminating zero.
    ASSERT_LT(path.size(), sizeof address.sun_path) << "the test folder's name is too long for a socket";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what creates the name in the folder; nothing ever listens on it.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd); // the name stays
}

// A character node of the "full" device (1, 7) inside the test folder; the real /dev is never
// touched. Empty when it cannot be made here, else the reason to skip.
std::string putCharacterNode(const std::string& path) {
    // Root alone is not enough everywhere, since a container may deny mknod to it. That is why the
    // call below can still end in a reason to skip.
    if (::geteuid() != 0)
        return "making a device node needs root";
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        return std::string("mknod is not allowed here: ") + std::strerror(errno);
    return {};
}

struct TargetCase {
    // Also used as the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Makes what the case needs in the folder; returns a reason to skip, or empty.
    std::string (*make)(const std::string& dir);
    // For a link this is the link's name, while landing is the name of the file at the end of it.
    const char* writtenName; // the name handed to the writer, relative to the folder
    bool written;
    // Null in the refused rows; the test returns before it would look there.
    const char* landing; // the name that holds the document afterwards, when written
};

std::ostream& operator<<(std::ostream& out, const TargetCase& c) {
    return out << c.name;
}

// For rows that need an empty folder, where the written name itself is the case.
std::string none(const std::string&) {
    return {};
}

const TargetCase targetCases[] = {
    {"RegularFile",
     [](const std::string& d) {
         putFile(d + "/settings.xml", "old settings", existingFileMode);
         return std::string();
     },
     "settings.xml", true, "settings.xml"},
    {"NewName", none, "new.xml", true, "new.xml"},
    {"SymlinkToRegularFile",
     [](const std::string& d) {
         putFile(d + "/real.xml", "old settings", existingFileMode);
         putLink("real.xml", d + "/link.xml");
         return std::string();
     },
     "link.xml", true, "real.xml"},
    // A chain of two links, the second one in a subfolder and relative to it.
    {"SymlinkChainThroughASubfolder",
     [](const std::string& d) {
         putFolder(d + "/sub");
         putFile(d + "/real.xml", "old settings", existingFileMode);
         // This text counts from sub, so it leads back to real.xml beside chain.xml. Resolving it
         // from the folder of the first link would look one level too high, outside the test
         // folder.
         putLink("../real.xml", d + "/sub/link.xml");
         putLink("sub/link.xml", d + "/chain.xml");
         return std::string();
     },
     "chain.xml", true, "real.xml"},
    {"DanglingSymlink",
     [](const std::string& d) {
         // The target does not exist but its folder does, so the write creates created.xml and the
         // link stays in place.
         putLink("created.xml", d + "/link.xml");
         return std::string();
     },
     "link.xml", true, "created.xml"},
    {"Directory",
     [](const std::string& d) {
         putFolder(d + "/folder.xml");
         // The file inside makes the snapshot show that the folder's contents survive as well as
         // the folder.
         putFile(d + "/folder.xml/inside", "kept", 0644);
         return std::string();
     },
     "folder.xml", false, nullptr},
    {"DirectoryNamedWithATrailingSlash",
     [](const std::string& d) {
         putFolder(d + "/folder");
         return std::string();
     },
     "folder/", false, nullptr},
    {"NewNameWithATrailingSlash", none, "new.xml/", false, nullptr},
    {"Fifo",
     [](const std::string& d) {
         // Nobody reads from this pipe, and an ordinary open for writing would wait for a reader,
         // so a writer that opened it would hang the test instead of failing it.
         putFifo(d + "/pipe.xml");
         return std::string();
     },
     "pipe.xml", false, nullptr},
    {"SymlinkToFifo",
     [](const std::string& d) {
         putFifo(d + "/pipe");
         putLink("pipe", d + "/link.xml");
         return std::string();
     },
     "link.xml", false, nullptr},
    {"CharacterNode", [](const std::string& d) { return putCharacterNode(d + "/full.xml"); }, "full.xml",
     false, nullptr},
    {"SymlinkToCharacterNode",
     [](const std::string& d) {
         const std::string skip = putCharacterNode(d + "/full");
         // Without the node there is nothing to link to, and the reason goes back to the test,
         // which then skips.
         if (skip.empty())
             putLink("full", d + "/link.xml");
         return skip;
     },
     "link.xml", false, nullptr},
    {"Socket",
     [](const std::string& d) {
         putSocket(d + "/socket.xml");
         return std::string();
     },
     "socket.xml", false, nullptr},
    {"SymlinkToDirectory",
     [](const std::string& d) {
         putFolder(d + "/folder");
         putLink("folder", d + "/link.xml");
         return std::string();
     },
     "link.xml", false, nullptr},
    {"SymlinkLoop",
     [](const std::string& d) {
         // Each link names the other, so following them never reaches a file, and the refusal must
         // come without endless following.
         putLink("b.xml", d + "/a.xml");
         putLink("a.xml", d + "/b.xml");
         return std::string();
     },
     "a.xml", false, nullptr},
    {"NameInAMissingDirectory", none, "missing/settings.xml", false, nullptr},
    {"DanglingSymlinkIntoAMissingDirectory",
     [](const std::string& d) {
         // Unlike the dangling link that is written, the folder named here does not exist either,
         // and the writer must not create it.
         putLink("missing/settings.xml", d + "/link.xml");
         return std::string();
     },
     "link.xml", false, nullptr},
    {"NameBelowARegularFile",
     [](const std::string& d) {
         putFile(d + "/plain", "not a folder", 0644);
         return std::string();
     },
     "plain/settings.xml", false, nullptr},
};

class WriteTarget : public testing::TestWithParam<TargetCase> {};

// The order matters: the umask is set first, the case is built, and only then is the first
// snapshot taken, so the preparation does not count as a change. A refused write must leave both
// snapshots equal. An accepted one may change the landing name alone, and the document must then
// load back through the name that was written.
TEST_P(WriteTarget, OnlyARegularFileOrANewNameIsWrittenAndNothingElseChanges) {
    const TargetCase& c = GetParam();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // encodeName gives the bytes the file system uses for the folder, which the POSIX calls and
    // the byte-string names need.
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    const ScopedUmask mask(testUmask);
    const std::string skip = c.make(dir);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    // A failed ASSERT in a helper returns from the helper only, so without this line the test
    // would go on with a half-built folder.
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot before = snapshot(dir);

    LogCapture log;
    const bool written = QuorvellaneXMLWriter::write(dir + "/" + c.writtenName, sampleSettings());
    const Snapshot after = snapshot(dir);
    EXPECT_EQ(written, c.written);
    // The failure line must appear for each refusal and be absent after each success.
    EXPECT_EQ(log.contains("Write failed. Boo."), !c.written);

    if (!c.written) {
        EXPECT_EQ(after, before) << "a refused target and everything beside it stay as they were";
        return;
    }
    ASSERT_EQ(after.count(c.landing), 1u);
    const EntryState& landed = after.at(c.landing);
    EXPECT_TRUE(S_ISREG(landed.mode));
    EXPECT_EQ(landed.contents, documentBytes());
    const auto old = before.find(c.landing);
    // A name that existed keeps its bits, so RegularFile expects 0604. A name that did not, as in
    // NewName or DanglingSymlink, gets 0666 less 027, which is 0640.
    const mode_t expectedMode = old != before.end() ? (old->second.mode & 0777) : (0666 & ~testUmask);
    EXPECT_EQ(landed.mode & 0777, expectedMode);

    Snapshot othersBefore = before;
    Snapshot othersAfter = after;
    // The landing file may change its inode, mode and bytes, so it is taken out of both copies. A
    // leftover temporary file would remain as an extra name in the second one.
    othersBefore.erase(c.landing);
    othersAfter.erase(c.landing);
    EXPECT_EQ(othersAfter, othersBefore) << "links stay links, and no temporary file is left";

    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(dir + "/" + c.writtenName);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings, sampleSettings());
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteTarget, testing::ValuesIn(targetCases),
                         [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST(QuorvellaneXMLWriterTarget, AReplacedFileKeepsItsPermissionBits) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string path = QFile::encodeName(temporary.filePath("settings.xml")).toStdString();
    const ScopedUmask mask(077); // would make a new file 0600
    for (mode_t mode : {0600, 0640, 0644, 0604, 0444, 0660, 0755}) {
        // The trace shows the mode in decimal, so 0640 appears as 416.
        SCOPED_TRACE(std::to_string(mode));
        putFile(path, "old", mode);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ASSERT_TRUE(QuorvellaneXMLWriter::write(path, sampleSettings()));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The mask 07777 takes in the set-user, set-group and sticky bits too, so none of them may
        // be added.
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a new file, not rewritten in place";
        EXPECT_EQ(fileBytes(path), documentBytes());
        // Each round starts without the file, so putFile creates it afresh with the next mode.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST(QuorvellaneXMLWriterTarget, ANewFileFollowsTheUmask) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string path = QFile::encodeName(temporary.filePath("settings.xml")).toStdString();
    for (mode_t mask : {000, 002, 022, 027, 077}) {
        SCOPED_TRACE(std::to_string(mask));
        {
            // The inner scope puts the old mask back before the checks and before the next mask is
            // set.
            const ScopedUmask scoped(mask);
            ASSERT_TRUE(QuorvellaneXMLWriter::write(path, sampleSettings()));
        }
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
        // Needed between rounds: a file still there would keep its old bits, and the next mask
        // would have no effect.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST(QuorvellaneXMLWriterTarget, ASymlinkStaysALinkAndItsTargetGetsTheSettings) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    putFolder(dir + "/store");
    QuorvellaneSettings old;
    // The old cutoff of 0.5 differs from the 2.75 of the sample, so a write that missed the target
    // would show in the loads below.
    old.cutoff = 0.5f;
    ASSERT_TRUE(QuorvellaneXMLWriter::write(dir + "/store/chair.xml", old));
    putLink(dir + "/store/chair.xml", dir + "/current.xml"); // an absolute link

    ASSERT_TRUE(QuorvellaneXMLWriter::write(dir + "/current.xml", sampleSettings()));
    struct stat info {};
    ASSERT_EQ(::lstat((dir + "/current.xml").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // The link's text must still be the same absolute path; a link made anew with another text
    // would fail here.
    EXPECT_EQ(std::filesystem::read_symlink(dir + "/current.xml").native(), dir + "/store/chair.xml");
    EXPECT_EQ(QuorvellaneXMLLoader::load(dir + "/store/chair.xml").settings, sampleSettings());
    EXPECT_EQ(QuorvellaneXMLLoader::load(dir + "/current.xml").settings, sampleSettings());
}

// The names of the folder, as bytes, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().native());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process as an ordinary user (nobody, when the test runs as root) and
// returns its exit status; -1 when the child could not become that user.
int exitStatusAsOrdinaryUser(int (*body)(const std::string&), const std::string& dir) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups and the group id are given up first, because after setuid the process no
        // longer has the right to change them. Status 100 is kept for this failure, so body must
        // not return it. The child leaves by _exit, which runs no destructors or exit handlers;
        // otherwise it could delete the temporary folder the parent still uses.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(body(dir));
    }
    int status = 0;
    // A failed fork and a child ended by a signal also give -1, not only a child that could not
    // change its user.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// Creates a file without any test assertion, for use in a child process.
bool createFile(const std::string& path, const std::string& bytes, mode_t mode) {
    // O_EXCL demands a new name, so a file left from elsewhere cannot pass for one this child made
    // and owns.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    ::fchmod(fd, mode) == 0;
    return ::close(fd) == 0 && ok;
}

// In the child: 0 when the read-only file was refused and the writable one replaced.
int writeReadOnlyAndWritableFiles(const std::string& dir) {
    // Each step has its own exit status, because a failed assertion in the child would not reach
    // the parent's results. The child makes both files itself and so owns them. Replacing a file
    // by a new one needs write permission on the folder only, so the refusal of the 0444 file has
    // to come from looking at the file's own permission.
    if (!createFile(dir + "/read-only.xml", "old", 0444) || !createFile(dir + "/writable.xml", "old", 0644))
        return 1;
    if (QuorvellaneXMLWriter::write(dir + "/read-only.xml", sampleSettings()))
        return 2;
    if (!QuorvellaneXMLWriter::write(dir + "/writable.xml", sampleSettings()))
        return 3;
    return 0;
}

TEST(QuorvellaneXMLWriterTarget, AFileTheUserMayNotWriteIsLeftAlone) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    // A temporary folder is open to its owner only, which would stop the child after it has
    // changed its user.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0); // the ordinary user may add and replace entries
    const int status = exitStatusAsOrdinaryUser(writeReadOnlyAndWritableFiles, dir);
    if (status < 0)
        GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileBytes(dir + "/read-only.xml"), "old");
    EXPECT_EQ(fileBytes(dir + "/writable.xml"), documentBytes());
    // The exact list also shows that neither the refusal nor the replacement left a temporary file
    // behind.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"read-only.xml", "writable.xml"}));
}

TEST(QuorvellaneXMLWriterTarget, NamesThatAreNotUtf8AreWrittenAndLoadedByTheirBytes) {
    // None of these is valid UTF-8; in the first, the byte e9 would have to be followed by two
    // continuation bytes, and a point follows. Passing such a name through text and back would
    // replace those bytes and reach a different file.
    for (const std::string name : {"caf\xe9.xml", "new\xff.xml", "\x80\xfe\xfd"}) {
        // Shown in hexadecimal because the raw bytes would not print legibly.
        SCOPED_TRACE(QByteArray::fromStdString(name).toHex().toStdString());
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const std::string dir = QFile::encodeName(temporary.path()).toStdString();
        LogCapture log;
        ASSERT_TRUE(QuorvellaneXMLWriter::write(dir + "/" + name, sampleSettings()));
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{name}) << "no file of another name appeared";
        EXPECT_EQ(fileBytes(dir + "/" + name), documentBytes());

        const std::optional<QByteArray> contents = QuorvellaneXMLLoader::readContents(dir + "/" + name);
        ASSERT_TRUE(contents.has_value());
        EXPECT_EQ(contents->toStdString(), documentBytes());
        const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(dir + "/" + name);
        ASSERT_TRUE(loaded.ok) << loaded.error();
        EXPECT_EQ(loaded.settings, sampleSettings());
        EXPECT_FALSE(log.contains("Write failed. Boo."));
    }
}

TEST(QuorvellaneXMLWriterTarget, AFileDialogNameIsStoredAsItsUtf8Bytes) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString name = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac.xml"); // "café €.xml"
    // filePath returns a QString here, so turning the name into bytes is left to the writer.
    ASSERT_TRUE(QuorvellaneXMLWriter::write(temporary.filePath(name), sampleSettings()));
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"caf\xc3\xa9 \xe2\x82\xac.xml"});
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(temporary.filePath(name));
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings, sampleSettings());
}

TEST(QuorvellaneXMLWriterTarget, ANameWithANulByteIsRefusedAndNamesNoShorterFile) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    // The zero byte has to be added as a counted string, since a literal would end at it. System
    // calls stop at the same place and would see only the path of settings.xml.
    const std::string withNul = dir + "/settings.xml" + std::string(1, '\0') + ".bak";
    LogCapture log;
    EXPECT_FALSE(QuorvellaneXMLWriter::write(withNul, sampleSettings()));
    EXPECT_TRUE(log.contains("Write failed. Boo."));
    EXPECT_TRUE(namesIn(dir).empty()) << "settings.xml must not be created";

    // Now the shorter name exists and loads, so the refusals below can only come from the zero
    // byte and not from a missing file.
    putFile(dir + "/settings.xml", documentBytes(), 0644);
    ASSERT_TRUE(QuorvellaneXMLLoader::load(dir + "/settings.xml").ok);
    EXPECT_FALSE(QuorvellaneXMLLoader::readContents(withNul).has_value());
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(withNul);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error(), std::string(QuorvellaneXMLLoader::loadError) + "\n" + dir +
                                  "/settings.xml?.bak: Invalid argument.")
        << "the NUL shown as '?'";
}

TEST(QuorvellaneXMLWriterTarget, TerminatedByteStringNamesWork) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string path = QFile::encodeName(temporary.filePath("plain.xml")).toStdString();
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path.c_str(), sampleSettings()));
    EXPECT_EQ(QuorvellaneXMLLoader::load(path.c_str()).settings, sampleSettings());
    EXPECT_EQ(QuorvellaneXMLLoader::readContents(path.c_str())->toStdString(), documentBytes());

    LogCapture log;
    // The cast gives the null the type const char*, the same as the names above. A null name must
    // end as an ordinary failed write with its log line.
    EXPECT_FALSE(QuorvellaneXMLWriter::write(static_cast<const char*>(nullptr), sampleSettings()));
    EXPECT_TRUE(log.contains("Write failed. Boo."));
    // With no name to show, the message is the bare loadError, without the second line that
    // carries a path and a reason.
    EXPECT_EQ(QuorvellaneXMLLoader::load(static_cast<const char*>(nullptr)).error(),
              QuorvellaneXMLLoader::loadError);
}

// A relative name lands in the working directory, and a link there is followed as well.
TEST(QuorvellaneXMLWriterTarget, RelativeNamesAreTakenFromTheWorkingDirectory) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string dir = QFile::encodeName(temporary.path()).toStdString();
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process. The results are kept in variables and
    // checked only after the old directory is back, so a failed check cannot leave later tests in
    // a folder that is about to be deleted.
    std::filesystem::current_path(dir);
    putFile("real.xml", "old", 0640);
    putLink("real.xml", "link.xml");
    const bool plain = QuorvellaneXMLWriter::write(std::string("plain.xml"), sampleSettings());
    const bool linked = QuorvellaneXMLWriter::write(std::string("link.xml"), sampleSettings());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(linked);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"link.xml", "plain.xml", "real.xml"}));
    EXPECT_EQ(fileBytes(dir + "/plain.xml"), documentBytes());
    EXPECT_EQ(fileBytes(dir + "/real.xml"), documentBytes());
}

} // namespace
