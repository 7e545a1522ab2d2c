// The backups of the settings a device held: their names (from hostile device texts too), one file
// for the same settings twice, the newest twenty per device, the notes of a read's adjustments, a
// full or refused folder that leaves nothing behind, and where the folder is.
#include "BackupStore.h"

#include "ProblemText.h"
#include "QuorvellaneXMLLoader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;
using Key = QuorvellaneModelTypes::OutputKey;

// The path is the same for each device made here, so devices differ by serial and version alone.
// The default version holds a space and a dot, which a key cannot keep; the tests that expect a
// plain key such as "serial-SER1" therefore pass a serial.
FoundDongle dongle(std::optional<std::string> serial, std::string version = "QV 1.1") {
    return FoundDongle{.path = "/dev/ttyACM0", .version = std::move(version), .serialNumber = std::move(serial), .byIdPath = std::nullopt};
}

// Settings that differ from each other with `n` (the clarity threshold in hundredths).
QuorvellaneSettings settingsNumber(int n) {
    QuorvellaneSettings s;
    s.outputPath = QuorvellaneModelTypes::OutputPath::USBKeyboard;
    s.outputMode = QuorvellaneModelTypes::OutputMode::LongShort;
    s.shortEnabled = true;
    s.outputKeys = {.directKey = Key::Tab, .shortKey = Key::F2, .longKey = Key::Tilde3};
    // For example, 30 gives 0.30. Tests compare a loaded file with a fresh call for the same
    // number, so the value has to survive being written as text and read back; whole hundredths
    // do.
    s.clarity = static_cast<float>(n) / 100.0f;
    s.cutoff = 1.2f;
    return s;
}

// Counts on from a fixed minute, so at(10, 123) is 15:04:10.123 and the file names can be spelled
// out in the tests. Nothing finer than a millisecond is set, which lets a time listed by the store
// be compared for equality.
system_clock::time_point at(int second, int millisecond = 0) {
    // 2027-01-02 15:04:00 UTC
    return system_clock::from_time_t(1798902240) + seconds(second) + milliseconds(millisecond);
}

// Every entry of the folder (hidden ones too), sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, the same as an empty folder. Tests that
    // expect no leftovers thus pass whether or not the folder was made.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the comparison with a whole vector dependable.
    std::sort(names.begin(), names.end());
    return names;
}

bool onlyKeyCharacters(const std::string& key) {
    // The check for empty text is needed because all_of is true for an empty range. The underscore
    // is not accepted: in the file names it stands between the key and the time.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool isHash(const std::string& text) {
    // Exactly eight characters, lower case only, so an upper-case or shortened hash fails.
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Google Test builds a new fixture for each test, so no backups are carried from one test to the
// next.
class BackupStoreTest : public ::testing::Test {
protected:
    TempDir dir{"backups"};
    // Initialised from dir, which therefore has to be declared first. The path is three levels
    // deep and the fixture makes none of them, leaving that to the store.
    std::string folder = dir.file("data/quorvellane-wizard/backups");
};

// The system calls of the writes, with one of them failing as a full disk or a refused folder
// would make it fail.
class FailingCalls : public AtomicFileReplace::SystemCalls {
public:
    // One step fails on each call for as long as it is chosen; the others go through to the real
    // system calls. A write that gets as far as the rename has thus left real traces to be
    // removed.
    enum class Step { none, create, write, rename };
    Step failing = Step::none;
    int error = 0;
    // Fails together with create() below, since both make a file: if just one of them failed, a
    // writer could turn to the other and succeed.
    int openUnnamed(int directory, mode_t mode) override {
        if (failing == Step::create)
            return fail();
        return SystemCalls::openUnnamed(directory, mode);
    }
    int create(int directory, const char* name, mode_t mode) override {
        if (failing == Step::create)
            return fail();
        return SystemCalls::create(directory, name, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (failing == Step::write)
            return fail();
        return SystemCalls::write(fd, data, size);
    }
    int rename(int directory, const char* from, const char* to) override {
        if (failing == Step::rename)
            return fail();
        return SystemCalls::rename(directory, from, to);
    }

private:
    // Behaves like a failed system call: the reason goes into errno and the result is -1. The
    // tests then look for the same number in the reported problem.
    int fail() {
        errno = error;
        return -1;
    }
};

} // namespace

TEST(BackupDeviceKey, IsMadeOfLettersDigitsAndDashesWithAHashWhereTheTextHadToChange) {
    struct KeyCase {
        const char* name;
        FoundDongle device;
        // For a key without a hash this is the whole key; otherwise it ends in the dash that comes
        // before the hash.
        std::string prefix;   // the key without its hash
        bool hashed;
    };
    const std::string longSerial(100, 'S');
    // A run of characters that cannot stay becomes one dash: "a/../b" gives "version-a-b-" and
    // then the hash. Text with nothing usable, such as "..", leaves just "version-" and the hash.
    // The version with a NUL is built with its length, 8, because a string made from the bare
    // literal would end at the NUL.
    const std::vector<KeyCase> cases = {
        {"a plain serial", dongle("A1B2-c3"), "serial-A1B2-c3", false},
        {"a serial wins over the version", dongle("77", "a/../b"), "serial-77", false},
        {"no serial: the version", dongle(std::nullopt, "QV-1-1"), "version-QV-1-1", false},
        {"an empty serial: the version", dongle("", "QV-1-1"), "version-QV-1-1", false},
        {"a version with a slash and dots", dongle(std::nullopt, "a/../b"), "version-a-b-", true},
        {"a version that is only dots", dongle(std::nullopt, ".."), "version-", true},
        {"a version that is one dot", dongle(std::nullopt, "."), "version-", true},
        {"a version that is a slash", dongle(std::nullopt, "/"), "version-", true},
        {"an empty version", dongle(std::nullopt, ""), "version-", true},
        {"an odd serial", dongle(" 12\t34\n\x01\xff ", "v"), "serial-12-34-", true},
        {"a serial of spaces only", dongle("   ", "v"), "serial-", true},
        {"a version with spaces and a NUL", dongle(std::nullopt, std::string("QV 1.1\0x", 8)), "version-QV-1-1-x-",
         true},
        {"a long serial", dongle(longSerial), "serial-" + std::string(BackupStore::maxKeyText, 'S') + "-", true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = BackupStore::deviceKey(c.device);
        EXPECT_TRUE(onlyKeyCharacters(key)) << key;
        EXPECT_EQ(key.find(".."), std::string::npos);
        if (!c.hashed) {
            EXPECT_EQ(key, c.prefix);
            continue;
        }
        // Must end the test on failure, as the substr calls below rely on the length. For "a/../b"
        // it is 12 characters of prefix and 8 of hash, 20 in all.
        ASSERT_EQ(key.size(), c.prefix.size() + 8) << key;
        EXPECT_EQ(key.substr(0, c.prefix.size()), c.prefix);
        EXPECT_TRUE(isHash(key.substr(c.prefix.size()))) << key;
        // The key has to be repeatable, or a device's earlier backups would no longer be found
        // under it.
        EXPECT_EQ(BackupStore::deviceKey(c.device), key) << "the same device gets the same key";
    }
}

TEST(BackupDeviceKey, TextsThatLookAlikeOnceCleanedKeepApart) {
    // Several of these clean to the same letters: "a/../b", "a..b", "a//b" and "a b" all keep just
    // a and b. What tells them apart is the hash, which must therefore come from the text before
    // cleaning.
    const std::vector<std::string> versions = {"a/../b", "a-b", "a..b", "a//b", "a b", "", ".", "..", "/", "-"};
    std::set<std::string> keys;
    for (const std::string& version : versions)
        keys.insert(BackupStore::deviceKey(dongle(std::nullopt, version)));
    // A set drops duplicates, so the sizes agree only if no two versions share a key.
    EXPECT_EQ(keys.size(), versions.size());
    // The same text as a serial and as a version differs by the word in front of it: "serial-" or
    // "version-".
    EXPECT_NE(BackupStore::deviceKey(dongle("x")), BackupStore::deviceKey(dongle(std::nullopt, "x")));
}

TEST_F(BackupStoreTest, WritesASettingsFileNamedByDeviceAndTimeIntoAPrivateFolderMadeForIt) {
    BackupStore store(folder);
    // The slashes and dots would lead out of the folder if the version went into the file name
    // unchanged.
    const FoundDongle device = dongle(std::nullopt, "QV/1.1 ../..");
    const BackupOutcome outcome = store.write(device, settingsNumber(30), {}, at(10, 123));
    // The text after << is evaluated only when the assertion fails, which is just when there is a
    // problem to dereference.
    ASSERT_FALSE(outcome.problem) << ProblemText::english(*outcome.problem);
    EXPECT_TRUE(outcome.written);
    const std::string key = BackupStore::deviceKey(device);
    EXPECT_EQ(outcome.file, std::filesystem::path(folder) / (key + "_20270102T150410.123Z.xml"));
    // One entry and no more: without adjustments there is no ".adjusted" file, and no temporary
    // file stays behind.
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{key + "_20270102T150410.123Z.xml"});

    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(outcome.file.string());
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings, settingsNumber(30));

    // Each folder that was missing was made for this user only.
    for (const std::string& made : {dir.file("data"), dir.file("data/quorvellane-wizard"), folder}) {
        // lstat does not follow links, so a link to a folder would not pass as a folder here.
        struct stat info {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
        // The mask takes off the file type bits. Folders made with 0777 under the common umask 022
        // would show 0755 and fail.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }

    const std::vector<BackupEntry> listed = store.list(key);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].file, outcome.file);
    EXPECT_EQ(listed[0].deviceKey, key);
    EXPECT_EQ(listed[0].taken, at(10, 123));
    EXPECT_EQ(listed[0].settings, settingsNumber(30));
    EXPECT_TRUE(listed[0].adjustments.empty());
}

TEST_F(BackupStoreTest, TheSameSettingsAsTheNewestBackupAreNotWrittenAgain) {
    BackupStore store(folder);
    const FoundDongle device = dongle("SER1");
    const BackupOutcome first = store.write(device, settingsNumber(30), {}, at(1));
    ASSERT_TRUE(first.written);
    // The same values, one of them as the device may give it, beyond what a file writes.
    QuorvellaneSettings again = settingsNumber(30);
    // 0.30 becomes 0.3001, a different float but the same value once written. The store therefore
    // cannot decide by comparing the raw numbers.
    again.clarity += 0.0001f;
    const BackupOutcome second = store.write(device, again, {}, at(2));
    EXPECT_FALSE(second.problem);
    EXPECT_FALSE(second.written);
    // Also when nothing is written, the outcome names the file that already holds these settings.
    EXPECT_EQ(second.file, first.file);
    EXPECT_EQ(entriesOf(folder).size(), 1u);

    // Other settings are a backup of their own; then the first ones again are newer than the
    // newest no longer, so they are written once more.
    EXPECT_TRUE(store.write(device, settingsNumber(40), {}, at(3)).written);
    // The sequence is 30, 40, 30. Only the newest backup counts for the comparison, so the third
    // is written although an equal one exists, and three files remain.
    EXPECT_TRUE(store.write(device, settingsNumber(30), {}, at(4)).written);
    EXPECT_EQ(store.list(BackupStore::deviceKey(device)).size(), 3u);
    // Another device with the same settings gets its own.
    EXPECT_TRUE(store.write(dongle("SER2"), settingsNumber(30), {}, at(5)).written);
}

TEST_F(BackupStoreTest, TheTwentyFirstBackupOfADeviceRemovesItsOldestWithItsNotes) {
    BackupStore store(folder);
    const FoundDongle device = dongle("SER1");
    const FoundDongle other = dongle("SER2");
    // The oldest backup of all belongs to the other device. If the limit were applied to the whole
    // folder instead of to each device, this one would be the first to go.
    ASSERT_TRUE(store.write(other, settingsNumber(99), {}, at(0)).written);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 21; ++i) {
        // Each round has its own settings and a later time; equal settings would be skipped as a
        // repeat and the count would not grow.
        const BackupOutcome outcome = store.write(device, settingsNumber(i), {"note " + std::to_string(i)}, at(1 + i));
        ASSERT_TRUE(outcome.written) << i;
        files.push_back(outcome.file);
        // The count rises with each write and then stays: i = 4 gives 5, i = 19 gives 20, and i =
        // 20 gives 20 again because the oldest was removed.
        const size_t expected = std::min<size_t>(i + 1, BackupStore::keptPerDevice);
        EXPECT_EQ(store.list(BackupStore::deviceKey(device)).size(), expected) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(files.front()));
    EXPECT_FALSE(std::filesystem::exists(files.front().string() + ".adjusted"));
    EXPECT_TRUE(std::filesystem::exists(files[1]));
    EXPECT_TRUE(std::filesystem::exists(files[1].string() + ".adjusted"));

    const std::vector<BackupEntry> listed = store.list(BackupStore::deviceKey(device));
    ASSERT_EQ(listed.size(), BackupStore::keptPerDevice);
    for (size_t i = 0; i < listed.size(); ++i) {
        // Files were collected oldest first and files[0] is gone, so entry 0 is files[20] and
        // entry 19 is files[1]. The notes follow the same numbering.
        EXPECT_EQ(listed[i].file, files[20 - i]) << "newest first";
        EXPECT_EQ(listed[i].adjustments, std::vector<std::string>{"note " + std::to_string(20 - i)});
    }
    // The other device's backup stays.
    EXPECT_EQ(store.list(BackupStore::deviceKey(other)).size(), 1u);
    EXPECT_EQ(store.listAll().size(), BackupStore::keptPerDevice + 1);
    EXPECT_EQ(store.listAll().back().deviceKey, BackupStore::deviceKey(other));
    // Forty-two entries: twenty backups with their notes, and the other device's one.
    EXPECT_EQ(entriesOf(folder).size(), 2 * BackupStore::keptPerDevice + 1);
}

TEST_F(BackupStoreTest, TheReadsAdjustmentsAreNotedBesideTheBackupOneALine) {
    BackupStore store(folder);
    const FoundDongle device = dongle("SER1");
    // The second text holds a line break. It has to become a space, or one adjustment would be
    // read back as two.
    const std::vector<std::string> adjustments = {"Sensitivity 1.20 brought into range: 1.00",
                                                  "Cutoff 9.00 s\nbrought to 2.50 s"};
    const BackupOutcome outcome = store.write(device, settingsNumber(30), adjustments, at(1));
    ASSERT_TRUE(outcome.written);
    std::ifstream notes(outcome.file.string() + ".adjusted");
    // Reads the raw characters, line breaks included. The extra parentheses keep the compiler from
    // taking the line for a function declaration.
    std::string text((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Sensitivity 1.20 brought into range: 1.00\nCutoff 9.00 s brought to 2.50 s\n");
    const std::vector<BackupEntry> listed = store.listAll();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].adjustments,
              (std::vector<std::string>{"Sensitivity 1.20 brought into range: 1.00", "Cutoff 9.00 s brought to 2.50 s"}));
}

TEST_F(BackupStoreTest, TwoBackupsInTheSameMillisecondGetACounterAndKeepTheirOrder) {
    BackupStore store(folder);
    const FoundDongle device = dongle("SER1");
    // The settings differ in all three writes, so none is skipped as a repeat and only the time
    // clashes.
    const BackupOutcome first = store.write(device, settingsNumber(1), {}, at(1, 5));
    const BackupOutcome second = store.write(device, settingsNumber(2), {}, at(1, 5));
    const BackupOutcome third = store.write(device, settingsNumber(3), {}, at(1, 5));
    ASSERT_TRUE(first.written && second.written && third.written);
    EXPECT_EQ(second.file.filename().string(), "serial-SER1_20270102T150401.005Z-2.xml");
    EXPECT_EQ(third.file.filename().string(), "serial-SER1_20270102T150401.005Z-3.xml");
    const std::vector<BackupEntry> listed = store.list("serial-SER1");
    ASSERT_EQ(listed.size(), 3u);
    // Sorting by plain file name would not give this order: '-' comes before '.', so "005Z-2.xml"
    // would sort before the first backup's "005Z.xml".
    EXPECT_EQ(listed[0].settings, settingsNumber(3));
    EXPECT_EQ(listed[2].settings, settingsNumber(1));
}

TEST_F(BackupStoreTest, AFileThatCannotBeLoadedIsListedWithoutSettingsAndOtherFilesAreLeftOut) {
    BackupStore store(folder);
    ASSERT_TRUE(store.write(dongle("SER1"), settingsNumber(30), {}, at(1)).written);
    // Its time is a second after the real backup, which makes it the newest. The unnamed stream
    // closes at the end of the statement, so the text is in the file before the store looks.
    std::ofstream(folder + "/serial-SER1_20270102T150402.000Z.xml") << "not a settings file";
    std::ofstream(folder + "/notes.txt") << "x";
    // The right device key, but what follows it is not a time, so it does not count as a backup.
    std::ofstream(folder + "/serial-SER1_yesterday.xml") << "x";
    std::ofstream(folder + "/bad.key_20270102T150402.000Z.xml") << "x";
    const std::vector<BackupEntry> listed = store.list("serial-SER1");
    ASSERT_EQ(listed.size(), 2u);
    // The damaged file comes first as the newest. It is still listed, with empty settings, rather
    // than hidden.
    EXPECT_FALSE(listed[0].settings.has_value());
    EXPECT_EQ(listed[1].settings, settingsNumber(30));
    // The newest cannot be compared: the same settings are backed up again.
    EXPECT_TRUE(store.write(dongle("SER1"), settingsNumber(30), {}, at(3)).written);
}

TEST_F(BackupStoreTest, AFullOrRefusedFolderGivesItsProblemAndLeavesNoFile) {
    struct FailureCase {
        const char* name;
        FailingCalls::Step step;
        int error;
        std::string reason;
        // Whether the write has notes as well, which makes two files that must both be absent
        // after the failure.
        bool adjustments;
    };
    const std::vector<FailureCase> cases = {
        {"full while writing", FailingCalls::Step::write, ENOSPC, "No space left on device", false},
        {"full while writing the notes", FailingCalls::Step::write, ENOSPC, "No space left on device", true},
        {"a folder that may not be written", FailingCalls::Step::create, EACCES, "Permission denied", false},
        {"a folder that may not be written, with notes", FailingCalls::Step::create, EACCES, "Permission denied", true},
        {"quota at the rename", FailingCalls::Step::rename, EDQUOT, "Disk quota exceeded", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so leftovers of one cannot be blamed on the next.
        TempDir each("backups-failing");
        const std::string where = each.file("backups");
        FailingCalls calls;
        // The calls are declared before the store and so outlive it, and are set up before the
        // first write.
        calls.failing = c.step;
        calls.error = c.error;
        BackupStore store(where, calls);
        const std::vector<std::string> notes =
            c.adjustments ? std::vector<std::string>{"Sensitivity brought into range"} : std::vector<std::string>{};
        const BackupOutcome outcome = store.write(dongle("SER1"), settingsNumber(30), notes, at(1));
        ASSERT_TRUE(outcome.problem.has_value());
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.problem->kind, Problem::Kind::backupNotWritten);
        EXPECT_EQ(outcome.problem->error, c.error);
        const std::string file = outcome.problem->path;
        // rfind with position 0 asks whether the path starts with this text. The end is left open
        // because the file that failed may be the notes, whose name has ".adjusted" added.
        EXPECT_EQ(file.rfind(where + "/serial-SER1_20270102T150401.000Z.xml", 0), 0u) << file;
        EXPECT_EQ(ProblemText::english(*outcome.problem),
                  "The settings the device holds could not be backed up to \"" + file + "\": " + c.reason + ".");
        // Hidden entries are listed too, so a temporary file with a leading dot would be noticed.
        EXPECT_EQ(entriesOf(where), std::vector<std::string>{}) << "no backup, no notes, no temporary file";
        EXPECT_TRUE(store.listAll().empty());
    }
}

TEST_F(BackupStoreTest, AFolderThatIsALinkOrCannotBeMadeIsRefusedAndNothingIsWritten) {
    // A link planted where the folder belongs, to a folder elsewhere.
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    const std::string linked = dir.file("linked");
    ASSERT_EQ(::symlink(elsewhere.c_str(), linked.c_str()), 0);
    // A regular file where a parent folder belongs.
    const std::string file = dir.file("file");
    std::ofstream(file) << "x";
    struct FolderCase {
        std::string folder;
        int error;
    };
    // In order: a link to a real folder, a regular file as the parent, and a regular file in the
    // folder's own place. The link gives ENOTDIR as well, although its target is a folder.
    for (const FolderCase& c : {FolderCase{linked, ENOTDIR}, FolderCase{file + "/backups", ENOTDIR},
                                FolderCase{file, ENOTDIR}}) {
        SCOPED_TRACE(c.folder);
        BackupStore store(c.folder);
        const BackupOutcome outcome = store.write(dongle("SER1"), settingsNumber(30), {}, at(1));
        ASSERT_TRUE(outcome.problem.has_value());
        EXPECT_EQ(outcome.problem->kind, Problem::Kind::backupNotWritten);
        // The problem names the folder here, not a backup file, since the store fails before there
        // is a file to write.
        EXPECT_EQ(outcome.problem->path, c.folder);
        EXPECT_EQ(outcome.problem->error, c.error);
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(store.listAll().empty());
    }
    // Shows that nothing was written through the link.
    EXPECT_TRUE(entriesOf(elsewhere).empty());
    // No folder at all (no home to put it in).
    const BackupOutcome none = BackupStore(std::filesystem::path()).write(dongle("SER1"), settingsNumber(30), {}, at(1));
    ASSERT_TRUE(none.problem.has_value());
    // An empty path is reported as a problem like the others, rather than taken for the working
    // folder.
    EXPECT_EQ(none.problem->error, ENOENT);
}

TEST(BackupTimeText, IsTheUtcTimeToTheMillisecond) {
    EXPECT_EQ(BackupStore::timeText(at(10, 123)), "20270102T150410.123Z");
    // Zero milliseconds are still written with three digits, so each time has the same length.
    EXPECT_EQ(BackupStore::timeText(system_clock::from_time_t(0)), "19700101T000000.000Z");
    // A leap day in a century year, and 999 milliseconds, which must not be rounded up to the next
    // second.
    EXPECT_EQ(BackupStore::timeText(system_clock::from_time_t(951782400) + milliseconds(999)),
              "20000229T000000.999Z");
}

namespace {

// Sets (or with none unsets) an environment variable for the test's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : _name(name) {
        // The old value is copied because the pointer from getenv may no longer be valid after
        // setenv. A variable that was set but empty is remembered as an empty string, apart from
        // one that was not set.
        if (const char* old = std::getenv(name))
            _old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* _name;
    std::optional<std::string> _old;
};

} // namespace

TEST(BackupFolder, IsInTheDataHomeWhenItIsAbsoluteElseInTheHome) {
    TempDir home("backups-home");
    struct FolderCase {
        const char* name;
        // Without a value the variable is unset; an empty string sets it to nothing. Both lead to
        // the folder in the home.
        std::optional<std::string> dataHome;
        std::string expected;
    };
    const std::vector<FolderCase> cases = {
        {"an absolute data home", home.file("data"), home.file("data") + "/quorvellane-wizard/backups"},
        {"a relative data home", std::string("relative/data"), home.path() + "/.local/share/quorvellane-wizard/backups"},
        {"an empty data home", std::string(""), home.path() + "/.local/share/quorvellane-wizard/backups"},
        {"no data home", std::nullopt, home.path() + "/.local/share/quorvellane-wizard/backups"},
    };
    const ScopedVariable homeVariable("HOME", home.path().c_str());
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so the variable is put back before the next case sets
        // it.
        const ScopedVariable data("XDG_DATA_HOME", c.dataHome ? c.dataHome->c_str() : nullptr);
        EXPECT_EQ(BackupStore::defaultFolder(), std::filesystem::path(c.expected));
    }
    // A relative home is no home: the account's own is taken, never a folder below the working one.
    const ScopedVariable data("XDG_DATA_HOME", nullptr);
    // Covers the value set by homeVariable. Objects go in reverse order, so HOME returns first to
    // the temporary home and then to what it was before the test.
    const ScopedVariable relativeHome("HOME", "relative-home");
    const std::filesystem::path fallback = BackupStore::defaultFolder();
    // Empty is accepted too, for an account that has no home to fall back on.
    EXPECT_TRUE(fallback.empty() || fallback.is_absolute()) << fallback;
    EXPECT_EQ(fallback.string().find("relative-home"), std::string::npos) << fallback;
}

TEST(BackupFolder, TheDefaultStoreWritesWhereTheDataHomeSays) {
    TempDir home("backups-home");
    const ScopedVariable homeVariable("HOME", home.path().c_str());
    const ScopedVariable data("XDG_DATA_HOME", nullptr);
    // Both variables have to be set before this, because the default folder depends on them.
    // Without the temporary HOME the write below would land in the real home of whoever runs the
    // test.
    BackupStore store;
    EXPECT_EQ(store.folder(), std::filesystem::path(home.path()) / ".local/share/quorvellane-wizard/backups");
    const BackupOutcome outcome = store.write(dongle("SER1"), settingsNumber(30), {}, at(1));
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.file.parent_path(), store.folder());
}
