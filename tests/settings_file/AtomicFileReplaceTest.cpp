// How a settings file is put in place: the steps of the replace in their order (the new file
// synced before it is renamed, the folder after), what a failing step leaves (injected: the tests
// run as root, which no full disk or folder's rights would stop), what a writer killed on the way
// leaves and the next one removes, and the links in shared folders that are not followed.
#include "AtomicFileReplace.h"
#include "LogCapture.h"
#include "ProblemText.h"
#include "QuorvellaneXMLWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using AtomicFileReplace::Fault;

std::string fileBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

void putFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Every entry of the folder, hidden ones too, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(folder))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// The system calls of the replace, each recorded as it is made (with the folder's entries at that
// moment) and then made for real, unless the test gives the step an error to fail with.
class RecordingCalls : public AtomicFileReplace::SystemCalls {
public:
    explicit RecordingCalls(std::string folder) : _folder(std::move(folder)) {}

    struct Step {
        std::string name;
        std::vector<std::string> entries; // the folder's entries as the step begins
    };
    std::vector<Step> steps;
    // The step that fails, and with which error.
    std::string failing;
    int error = 0;
    bool unnamedFiles = true;

    int openUnnamed(int directory, mode_t mode) override {
        if (!unnamedFiles) {
            record("unnamed");
            errno = EOPNOTSUPP;
            return -1;
        }
        return made("unnamed") ? SystemCalls::openUnnamed(directory, mode) : -1;
    }
    int create(int directory, const char* name, mode_t mode) override {
        return made("create") ? SystemCalls::create(directory, name, mode) : -1;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return made("write") ? SystemCalls::write(fd, data, size) : -1;
    }
    int sync(int fd) override {
        struct stat info {};
        ::fstat(fd, &info);
        return made(S_ISDIR(info.st_mode) ? "sync folder" : "sync file") ? SystemCalls::sync(fd) : -1;
    }
    int link(int fd, int directory, const char* name) override {
        return made("link") ? SystemCalls::link(fd, directory, name) : -1;
    }
    int rename(int directory, const char* from, const char* to) override {
        return made("rename") ? SystemCalls::rename(directory, from, to) : -1;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const Step& step : steps)
            all.push_back(step.name);
        return all;
    }

private:
    void record(const std::string& name) { steps.push_back({name, entriesOf(_folder)}); }
    bool made(const std::string& name) {
        record(name);
        if (name != failing)
            return true;
        errno = error;
        return false;
    }

    std::string _folder;
};

class AtomicFileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        folder = _dir.path().toStdString();
        target = folder + "/settings.xml";
    }
    QTemporaryDir _dir;
    std::string folder;
    std::string target;
};

// The new file is written whole and synced before it gets a name and is renamed over the target;
// the folder is synced after the rename. Until the name is given, nothing new is in the folder.
TEST_F(AtomicFileReplaceTest, TheFileIsSyncedBeforeTheRenameAndTheFolderAfter) {
    putFile(target, "old");
    RecordingCalls calls(folder);
    ASSERT_TRUE(AtomicFileReplace::replace(target, "new contents", calls).ok());
    EXPECT_EQ(fileBytes(target), "new contents");
    EXPECT_EQ(calls.names(),
              (std::vector<std::string>{"unnamed", "write", "sync file", "link", "rename", "sync folder"}));
    const std::vector<std::string> before{"settings.xml"};
    for (const auto& step : calls.steps) {
        SCOPED_TRACE(step.name);
        if (step.name == "rename") {
            // A writer killed here leaves one entry, which the next replace removes.
            ASSERT_EQ(step.entries.size(), 2u);
            EXPECT_TRUE(AtomicFileReplace::isTemporaryName(
                step.entries[0] == "settings.xml" ? step.entries[1] : step.entries[0], "settings.xml"));
        } else if (step.name != "sync folder") {
            EXPECT_EQ(step.entries, before) << "a writer killed here leaves nothing behind";
        }
    }
    EXPECT_EQ(entriesOf(folder), before);
}

// Where the system has no unnamed files, the new file has its temporary name from the start; the
// order of writing, syncing and renaming is the same.
TEST_F(AtomicFileReplaceTest, WithoutUnnamedFilesANamedOneIsSyncedBeforeTheRename) {
    RecordingCalls calls(folder);
    calls.unnamedFiles = false;
    ASSERT_TRUE(AtomicFileReplace::replace(target, "contents", calls).ok());
    EXPECT_EQ(fileBytes(target), "contents");
    EXPECT_EQ(calls.names(),
              (std::vector<std::string>{"unnamed", "create", "write", "sync file", "rename", "sync folder"}));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"settings.xml"});
}

// A step that fails ends the replace with that step's error; the old file stays byte for byte and
// no temporary entry is left.
TEST_F(AtomicFileReplaceTest, AFailingStepLeavesTheOldFileAndNoTemporaryEntry) {
    struct Case {
        const char* step;
        int error;
        bool unnamedFiles;
    };
    const Case cases[] = {
        {"unnamed", EACCES, true}, {"unnamed", ENOSPC, true}, {"write", ENOSPC, true},
        {"write", EDQUOT, true},   {"sync file", EIO, true},  {"link", ENOSPC, true},
        {"link", EACCES, true},    {"rename", EACCES, true},  {"rename", EISDIR, true},
        {"create", EACCES, false}, {"write", ENOSPC, false},  {"sync file", EIO, false},
        {"rename", EROFS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.unnamedFiles ? "" : " (named)") + ": " +
                     std::to_string(c.error));
        putFile(target, "old");
        RecordingCalls calls(folder);
        calls.failing = c.step;
        calls.error = c.error;
        calls.unnamedFiles = c.unnamedFiles;
        const AtomicFileReplace::Outcome outcome = AtomicFileReplace::replace(target, "new", calls);
        EXPECT_EQ(outcome.fault, Fault::system);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(fileBytes(target), "old");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"settings.xml"});
        const std::vector<std::string> names = calls.names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "rename"),
                  std::string_view(c.step) == "rename" ? 1 : 0);
    }
}

// The writer's problem names the file and the reason, as the command line and the log say it.
TEST_F(AtomicFileReplaceTest, AFailedSaveIsAProblemWithTheFileAndTheReason) {
    putFile(target, "old");
    RecordingCalls calls(folder);
    calls.failing = "write";
    calls.error = ENOSPC;
    LogCapture log;
    const std::optional<Problem> problem = QuorvellaneXMLWriter::save(target, QuorvellaneSettings{}, calls);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, Problem::Kind::fileNotSaved);
    EXPECT_EQ(problem->path, target);
    EXPECT_EQ(ProblemText::english(*problem),
              "Could not write the settings file \"" + target + "\": No space left on device.");
    EXPECT_TRUE(log.contains("Write failed. Boo."));
    EXPECT_EQ(fileBytes(target), "old");

    // Refusals the system gives root too.
    ASSERT_EQ(::mkdir((folder + "/folder.xml").c_str(), 0755), 0);
    const std::pair<std::string, std::string> real[] = {
        {folder + "/folder.xml", "Is a folder"},
        {folder + "/none/settings.xml", "No such folder"},
        {"/dev/null", "Not a regular file"},
        {folder + "/", "Is a folder"},
    };
    for (const auto& [path, reason] : real) {
        SCOPED_TRACE(path);
        const std::optional<Problem> refused = QuorvellaneXMLWriter::save(path, QuorvellaneSettings{});
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(ProblemText::english(*refused),
                  "Could not write the settings file \"" + path + "\": " + reason + ".");
    }
}

// A temporary name of this writer, for the name given.
std::string temporaryFor(const std::string& base, const std::string& letters) {
    return "." + base + ".qv-" + letters + ".tmp";
}

TEST(AtomicFileReplaceNames, TheTemporaryNamesAreRecognisedByTheirPattern) {
    EXPECT_TRUE(AtomicFileReplace::isTemporaryName(temporaryFor("a.xml", "Ab3dE6g8"), "a.xml"));
    const std::string notOurs[] = {
        temporaryFor("b.xml", "Ab3dE6g8"),
        temporaryFor("a.xml", "Ab3dE6g"),
        temporaryFor("a.xml", "Ab3dE6g8x"),
        temporaryFor("a.xml", "Ab3d-6g8"),
        ".a.xml.backup01",
        ".a.xml.Ab3dE6g8",
        "a.xml.qv-Ab3dE6g8.tmp",
        temporaryFor("a.xml", "Ab3dE6g8") + "~",
    };
    for (const std::string& name : notOurs)
        EXPECT_FALSE(AtomicFileReplace::isTemporaryName(name, "a.xml")) << name;
    const std::string longBase(240, 'n');
    EXPECT_TRUE(
        AtomicFileReplace::isTemporaryName(temporaryFor(longBase.substr(0, 200), "12345678"), longBase));
}

// What killed writers left beside the target (entries of the pattern that nobody holds) goes at
// the next replace; an entry a living writer holds, other names and other kinds stay.
TEST_F(AtomicFileReplaceTest, StaleTemporaryEntriesAreRemovedAtTheNextReplace) {
    putFile(target, "old");
    const std::string stale[] = {temporaryFor("settings.xml", "AAAAAAAA"),
                                 temporaryFor("settings.xml", "zz99zz99")};
    for (const std::string& name : stale)
        putFile(folder + "/" + name, "half a document");
    const std::string held = temporaryFor("settings.xml", "HeLd0000");
    putFile(folder + "/" + held, "being written");
    const int holder = ::open((folder + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::string kept[] = {temporaryFor("other.xml", "AAAAAAAA"), ".settings.xml.backup01",
                                ".settings.xml.20270101"};
    for (const std::string& name : kept)
        putFile(folder + "/" + name, "the user's");
    const std::string folderOfThatName = temporaryFor("settings.xml", "DDDDDDDD");
    ASSERT_EQ(::mkdir((folder + "/" + folderOfThatName).c_str(), 0755), 0);
    const std::string linkOfThatName = temporaryFor("settings.xml", "LLLLLLLL");
    ASSERT_EQ(::symlink("settings.xml", (folder + "/" + linkOfThatName).c_str()), 0);

    ASSERT_TRUE(AtomicFileReplace::replace(target, "new").ok());
    std::vector<std::string> expected{"settings.xml", held, folderOfThatName, linkOfThatName};
    expected.insert(expected.end(), std::begin(kept), std::end(kept));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(folder), expected);
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(fileBytes(folder + "/" + held), "being written");
    ::close(holder);

    // Once its writer is gone, the held one goes at the next replace too.
    ASSERT_TRUE(AtomicFileReplace::replace(target, "newer").ok());
    expected.erase(std::find(expected.begin(), expected.end(), held));
    EXPECT_EQ(entriesOf(folder), expected);
}

// Writers killed (SIGKILL) just before their rename leave one entry between them: each removes
// what the one before left. The next replace that ends removes the last.
TEST_F(AtomicFileReplaceTest, WritersKilledBeforeTheRenameLeaveAtMostOneEntry) {
    class KilledAtTheRename : public AtomicFileReplace::SystemCalls {
    public:
        int rename(int, const char*, const char*) override {
            ::raise(SIGKILL);
            return -1;
        }
    };
    putFile(target, "old");
    for (int kill = 0; kill < 5; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KilledAtTheRename calls;
            (void)AtomicFileReplace::replace(target, "half", calls);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::vector<std::string> entries = entriesOf(folder);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(AtomicFileReplace::isTemporaryName(entries[0], "settings.xml")) << entries[0];
        EXPECT_EQ(entries[1], "settings.xml");
        EXPECT_EQ(fileBytes(target), "old") << "the target is never half written";
    }
    ASSERT_TRUE(AtomicFileReplace::replace(target, "whole").ok());
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"settings.xml"});
    EXPECT_EQ(fileBytes(target), "whole");
}

// A link in a sticky folder that anyone may write is followed only when it belongs to this user or
// to the folder's owner, whatever fs.protected_symlinks says; elsewhere links are followed.
TEST_F(AtomicFileReplaceTest, ALinkAnotherUserPutIntoASharedFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link and a folder to other users needs root";
    const uid_t me = ::geteuid();
    const uid_t other = 4242;
    const uid_t third = 4343;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a shared sticky folder", 01777, me, other, false},
        {"another user's link in someone else's shared sticky folder", 01777, third, other, false},
        {"my own link in a shared sticky folder", 01777, third, me, true},
        {"the folder owner's link in a shared sticky folder", 01777, other, other, true},
        {"another user's link in a sticky folder only its group may write", 01775, me, other, true},
        {"another user's link in a folder that is not sticky", 0777, me, other, true},
    };
    const std::string victim = folder + "/victim.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(victim, "the victim's");
        const std::string shared = folder + "/shared";
        std::filesystem::remove_all(shared);
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        const std::string link = shared + "/settings.xml";
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);

        const AtomicFileReplace::Outcome outcome = AtomicFileReplace::replace(link, "planted");
        EXPECT_EQ(outcome.ok(), c.followed);
        EXPECT_EQ(fileBytes(victim), c.followed ? "planted" : "the victim's");
        if (!c.followed) {
            EXPECT_EQ(outcome.fault, Fault::protectedLink);
            EXPECT_EQ(outcome.link, link);
            const std::optional<Problem> problem = QuorvellaneXMLWriter::save(link, QuorvellaneSettings{});
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->fileFault, Problem::FileFault::protectedLink);
            EXPECT_EQ(fileBytes(victim), "the victim's");
        }
        struct stat info {};
        EXPECT_EQ(::lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    }
}

// The same rule for a link further down a chain.
TEST_F(AtomicFileReplaceTest, ALaterLinkOfAChainIsCheckedToo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const std::string victim = folder + "/victim.xml";
    putFile(victim, "the victim's");
    const std::string shared = folder + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (shared + "/planted").c_str()), 0);
    ASSERT_EQ(::lchown((shared + "/planted").c_str(), 4242, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::symlink((shared + "/planted").c_str(), (folder + "/mine.xml").c_str()), 0);
    const AtomicFileReplace::Outcome outcome = AtomicFileReplace::replace(folder + "/mine.xml", "planted");
    EXPECT_EQ(outcome.fault, Fault::protectedLink);
    EXPECT_EQ(outcome.link, shared + "/planted");
    EXPECT_EQ(fileBytes(victim), "the victim's");
}

} // namespace
