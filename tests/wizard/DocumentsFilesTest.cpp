// Settings files in the Documents folder: where the folder is, a free name to save under that never
// replaces a file, and the list of the settings files there, with HOME, XDG_CONFIG_HOME and
// XDG_DOCUMENTS_DIR pointed at a folder of the test's own.
#include "DocumentsFiles.h"
#include "QuorvellaneSwitch.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An environment variable set for the test's time, and as it was again after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : _name(name) {
        if (const char* before = ::getenv(name))
            _before = before;
        set(value);
    }
    ~ScopedVariable() { set(_before); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(_name, value->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _before;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// Sets a file's modification time (seconds since the epoch), without following a link.
void touchAt(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class DocumentsFilesTest : public ::testing::Test {
protected:
    std::string documents() const { return home.file("Documents"); }
    QString q(const std::string& path) const { return QFile::decodeName(path.c_str()); }
    std::string s(const QString& path) const { return QFile::encodeName(path).toStdString(); }

    TempDir home{"documents"};
    ScopedVariable _home{"HOME", home.path()};
    ScopedVariable _config{"XDG_CONFIG_HOME", home.file(".config")};
    ScopedVariable _documents{"XDG_DOCUMENTS_DIR", home.file("Documents")};
};

const QString name = QStringLiteral("Quorvellane settings.xml");

} // namespace

TEST_F(DocumentsFilesTest, TheFolderIsTheEnvironmentsOrTheDesktopsOrTheHomes) {
    EXPECT_EQ(DocumentsFiles::folder(), q(documents()));
    _documents.set(home.file("Elsewhere/Papers/"));
    EXPECT_EQ(DocumentsFiles::folder(), q(home.file("Elsewhere/Papers")));
    // Neither a relative nor an empty value counts.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>("Papers"), std::optional<std::string>(""), std::optional<std::string>()}) {
        _documents.set(value);
        EXPECT_EQ(DocumentsFiles::folder(), q(documents())) << value.value_or("(unset)");
    }
    // The desktop's own list of the user's folders.
    fs::create_directories(home.file(".config"));
    writeFile(home.file(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFiles::folder(), q(home.file("Dokumente")));
}

TEST(DocumentsFilesNames, ANumberGoesBeforeTheSuffix) {
    struct Case {
        const char* name;
        int number;
        const char* numbered;
    };
    const Case cases[] = {
        {"Quorvellane settings.xml", 1, "Quorvellane settings.xml"},
        {"Quorvellane settings.xml", 2, "Quorvellane settings (2).xml"},
        {"Quorvellane settings.xml", 17, "Quorvellane settings (17).xml"},
        {"Quorvellane-Einstellungen.XML", 3, "Quorvellane-Einstellungen (3).XML"},
        {"my.settings.xml", 2, "my.settings (2).xml"},
        {"settings", 1, "settings.xml"},
        {"settings", 2, "settings (2).xml"},
        {"settings.txt", 2, "settings.txt (2).xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentsFiles::numberedName(QString::fromUtf8(c.name), c.number), QString::fromUtf8(c.numbered))
            << c.name << " " << c.number;
    }
}

// The first save takes the name, each later one the next number; the files there keep what they
// hold, and one that is a link is not followed (its target is neither created nor changed).
TEST_F(DocumentsFilesTest, AFreeNameNeverReplacesAFile) {
    fs::create_directories(documents());
    const DocumentsFiles::Reservation first = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.path, q(documents() + "/Quorvellane settings.xml"));
    struct stat st {};
    ASSERT_EQ(::lstat(s(first.path).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_ino, first.inode);
    writeFile(s(first.path), "first");

    writeFile(documents() + "/Quorvellane settings (2).xml", "second");
    const std::string outside = home.file("outside.xml");
    const std::string dangling = home.file("not-there.xml");
    writeFile(outside, "outside");
    fs::create_symlink(outside, documents() + "/Quorvellane settings (3).xml");
    fs::create_symlink(dangling, documents() + "/Quorvellane settings (4).xml");
    const DocumentsFiles::Reservation next = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.path, q(documents() + "/Quorvellane settings (5).xml"));
    EXPECT_EQ(readAll(s(first.path)), "first");
    EXPECT_EQ(readAll(documents() + "/Quorvellane settings (2).xml"), "second");
    EXPECT_EQ(readAll(outside), "outside");
    EXPECT_FALSE(fs::exists(dangling));
    EXPECT_EQ(DocumentsFiles::reserveFreeName(name).path, q(documents() + "/Quorvellane settings (6).xml"));
}

// Another program creating the name between a look and the create would lose its file if the
// name were checked first: the create itself is what finds the name taken.
TEST_F(DocumentsFilesTest, ANameTakenAtTheLastMomentIsLeftToWhoeverTookIt) {
    fs::create_directories(documents());
    static int calls;
    calls = 0;
    const auto takenFirst = [](int directory, const char* file) {
        if (calls++ == 0) {
            const int other = ::openat(directory, file, O_WRONLY | O_CREAT | O_EXCL, 0644);
            EXPECT_EQ(::write(other, "theirs", 6), 6);
            ::close(other);
        }
        return DocumentsFiles::createExclusively(directory, file);
    };
    const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(name, takenFirst);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.path, q(documents() + "/Quorvellane settings (2).xml"));
    EXPECT_EQ(readAll(documents() + "/Quorvellane settings.xml"), "theirs");
    EXPECT_EQ(calls, 2);
}

// A Documents folder that is not there is made, with the folders above it that are missing.
TEST_F(DocumentsFilesTest, AMissingFolderIsCreatedForASave) {
    _documents.set(home.file("Papers/Quorvellane"));
    const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.problem->error);
    EXPECT_TRUE(fs::is_directory(home.file("Papers/Quorvellane")));
    EXPECT_EQ(r.path, q(home.file("Papers/Quorvellane/Quorvellane settings.xml")));
    EXPECT_TRUE(fs::is_regular_file(s(r.path)));
}

// What a save cannot do is a settings file not saved, with the file it meant and the reason.
TEST_F(DocumentsFilesTest, ASaveThatCannotBeDoneSaysWhy) {
    struct Case {
        const char* what;
        DocumentsFiles::CreateCall create;
        int error;
    };
    const Case cases[] = {
        {"permission denied", [](int, const char*) { errno = EACCES; return -1; }, EACCES},
        {"disk full", [](int, const char*) { errno = ENOSPC; return -1; }, ENOSPC},
        {"every number taken", [](int, const char*) { errno = EEXIST; return -1; }, EEXIST},
    };
    fs::create_directories(documents());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(name, c.create);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.path.isEmpty());
        EXPECT_EQ(r.problem->kind, Problem::Kind::fileNotSaved);
        EXPECT_EQ(r.problem->fileFault, Problem::FileFault::system);
        EXPECT_EQ(r.problem->error, c.error);
        EXPECT_EQ(r.problem->path, documents() + "/Quorvellane settings.xml");
    }
    EXPECT_TRUE(fs::is_empty(documents()));

    // The folder's place holds a file, or a folder above it does.
    writeFile(home.file("Papers"), "");
    for (const char* folder : {"Papers", "Papers/Quorvellane"}) {
        SCOPED_TRACE(folder);
        _documents.set(home.file(folder));
        const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(name);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.problem->error, ENOTDIR);
        EXPECT_EQ(r.problem->path, home.file(folder) + "/Quorvellane settings.xml");
    }
    // Names that are no file names.
    for (const char* bad : {"", ".", "..", "sub/settings.xml"}) {
        const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(QString::fromUtf8(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.problem->error, EINVAL) << bad;
    }
}

// The save the header describes: the switch's settings written over the reserved file, a failed
// write's reservation removed, and nothing else removed.
TEST_F(DocumentsFilesTest, TheSwitchWritesIntoTheReservedFile) {
    QuorvellaneSwitch device;
    const DocumentsFiles::Reservation r = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(device.writeXML(r.path));
    EXPECT_NE(readAll(s(r.path)).find("<?xml"), std::string::npos);
    EXPECT_FALSE(DocumentsFiles::abandon(r)) << "a file with the settings in it stays";
    EXPECT_TRUE(fs::exists(s(r.path)));

    const DocumentsFiles::Reservation unused = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(unused.ok());
    EXPECT_EQ(unused.path, q(documents() + "/Quorvellane settings (2).xml"));
    EXPECT_TRUE(DocumentsFiles::abandon(unused));
    EXPECT_FALSE(fs::exists(s(unused.path)));
    EXPECT_FALSE(DocumentsFiles::abandon(unused)) << "gone already";

    // An empty file put in its place since is another file.
    const DocumentsFiles::Reservation replaced = DocumentsFiles::reserveFreeName(name);
    ASSERT_TRUE(replaced.ok());
    writeFile(home.file("other.xml"), "");
    fs::rename(home.file("other.xml"), s(replaced.path));
    EXPECT_FALSE(DocumentsFiles::abandon(replaced));
    EXPECT_TRUE(fs::exists(s(replaced.path)));
}

TEST_F(DocumentsFilesTest, AMissingFolderListsNothing) {
    EXPECT_TRUE(DocumentsFiles::settingsFiles().isEmpty());
    EXPECT_FALSE(fs::exists(documents())) << "a look creates nothing";
    writeFile(documents(), "a file where the folder should be");
    EXPECT_TRUE(DocumentsFiles::settingsFiles().isEmpty());
}

// Only regular files named *.xml in the folder itself, newest first.
TEST_F(DocumentsFilesTest, TheListHoldsTheSettingsFilesNewestFirst) {
    fs::create_directories(documents() + "/folder.xml");
    const std::string d = documents() + "/";
    writeFile(d + "older.xml", "x");
    writeFile(d + "newest.XML", "x");
    writeFile(d + "same time b.xml", "x");
    writeFile(d + "same time a.xml", "x");
    writeFile(d + "notes.txt", "x");
    writeFile(d + ".hidden.xml", "x");
    writeFile(d + "xml", "x");
    writeFile(home.file("outside.xml"), "x");
    fs::create_symlink(home.file("outside.xml"), d + "link out.xml");
    fs::create_symlink(d + "older.xml", d + "link in.xml");
    ASSERT_EQ(::mkfifo((d + "pipe.xml").c_str(), 0600), 0);
    touchAt(d + "older.xml", 1'600'000'000);
    touchAt(d + "newest.XML", 1'700'000'000);
    touchAt(d + "same time b.xml", 1'650'000'000);
    touchAt(d + "same time a.xml", 1'650'000'000);
    touchAt(d + "link out.xml", 1'800'000'000);

    const QList<DocumentsFiles::SettingsFile> files = DocumentsFiles::settingsFiles();
    QStringList names;
    for (const DocumentsFiles::SettingsFile& f : files) {
        names << f.name;
        EXPECT_EQ(f.path, q(d) + f.name);
        EXPECT_EQ(f.modified, QFileInfo(f.path).lastModified()) << f.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("newest.XML"), QStringLiteral("same time a.xml"),
                                  QStringLiteral("same time b.xml"), QStringLiteral("older.xml")}));
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.first().modified.toSecsSinceEpoch(), 1'700'000'000);
}

// A folder with many files lists the newest, as many as a list can hold.
TEST_F(DocumentsFilesTest, TheListHoldsTheNewestFiftyAtMost) {
    fs::create_directories(documents());
    constexpr int count = DocumentsFiles::listedAtMost + 12;
    for (int i = 0; i < count; ++i) {
        const std::string file = documents() + "/settings " + std::to_string(i) + ".xml";
        writeFile(file, "x");
        touchAt(file, 1'600'000'000 + i * 60);
    }
    const QList<DocumentsFiles::SettingsFile> files = DocumentsFiles::settingsFiles();
    ASSERT_EQ(files.size(), DocumentsFiles::listedAtMost);
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].name, QStringLiteral("settings %1.xml").arg(count - 1 - i));
    EXPECT_EQ(DocumentsFiles::settingsFiles(3).size(), 3);
    EXPECT_TRUE(DocumentsFiles::settingsFiles(0).isEmpty());
}
