/*
 * Reserves file names in the user's documents folder and lists the folder's .xml files, newest
 * first. reserveFreeName() makes the folder if needed, asks its create call for one numbered name
 * after another until one is free, and returns the new file's path, device and inode; abandon()
 * later deletes that file only if it is still the same empty one. A failed reservation carries a
 * Problem with the path and the error number, while settingsFiles() answers a failure with an
 * empty list.
 */
#include "DocumentsFiles.h"

#include "UniqueDescriptor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString xmlSuffix = QStringLiteral(".xml");

// A slash would lead out of the folder, and a null character would cut the name short in the
// system calls.
bool isFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// The folder, created with its missing parents; the error number of the step that failed, or 0.
int makeFolder(const std::string& path) {
    // The search starts behind the leading slash: /home/a/Docs is checked as /home, /home/a and
    // then whole, when no further slash is found.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat st {};
        const bool missing = !part.empty() && ::stat(part.c_str(), &st) != 0 && errno == ENOENT;
        // Another program may create the folder between the two calls, so EEXIST is no failure.
        if (missing && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

Problem notSaved(const QString& path, int error) {
    return Problem{.kind = Problem::Kind::fileNotSaved,
                   .path = QFile::encodeName(path).toStdString(),
                   .fileFault = Problem::FileFault::system,
                   .error = error};
}

QDateTime timeOf(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1000000);
}

// Compares down to the nanosecond, so files whose timeOf() is equal can still be told apart.
bool newer(const struct stat& a, const struct stat& b) {
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

} // namespace

QString DocumentsFiles::folder() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString DocumentsFiles::numberedName(const QString& name, int number, const QString& suffix) {
    // A name that is nothing but the suffix counts as having none. With .xml as suffix and number
    // 2, Set.XML becomes Set (2).XML and Set becomes Set (2).xml.
    const bool hasSuffix = name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size();
    const QString stem = hasSuffix ? name.chopped(suffix.size()) : name;
    const QString ending = hasSuffix ? name.right(suffix.size()) : suffix;
    if (number <= 1)
        return stem + ending;
    return stem + QStringLiteral(" (%1)").arg(number) + ending;
}

int DocumentsFiles::createExclusively(int directory, const char* name) {
    // O_EXCL makes the check and the creation one step: an existing name, even a dangling link,
    // fails with EEXIST.
    return ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

DocumentsFiles::Reservation DocumentsFiles::reserveFreeName(const QString& name, CreateCall create,
                                                            const QString& suffix) {
    const QDir where(folder());
    Reservation result;
    if (!isFileName(name) || where.path().isEmpty()) {
        result.problem = notSaved(where.filePath(name), EINVAL);
        return result;
    }
    const std::string folderBytes = QFile::encodeName(where.path()).toStdString();
    const QString first = where.filePath(numberedName(name, 1, suffix));
    if (const int error = makeFolder(folderBytes)) {
        result.problem = notSaved(first, error);
        return result;
    }
    // The names are tried against this open folder, so they stay in one place even if its path is
    // renamed meanwhile.
    const UniqueDescriptor dir(::open(folderBytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        result.problem = notSaved(first, errno);
        return result;
    }
    for (int number = 1; number <= numbersTried; ++number) {
        const QString candidate = numberedName(name, number, suffix);
        const QByteArray bytes = QFile::encodeName(candidate);
        const UniqueDescriptor file(create(dir.get(), bytes.constData()));
        if (file.get() < 0) {
            // Only a taken name leads to the next number: with A.xml and A (2).xml there, A
            // (3).xml is reserved.
            if (errno == EEXIST)
                continue;
            result.problem = notSaved(where.filePath(candidate), errno);
            return result;
        }
        struct stat st {};
        if (::fstat(file.get(), &st) == 0) {
            result.device = st.st_dev;
            result.inode = st.st_ino;
        }
        result.path = where.filePath(candidate);
        return result;
    }
    result.problem = notSaved(first, EEXIST);
    return result;
}

bool DocumentsFiles::abandon(const Reservation& reservation) {
    if (!reservation.ok() || reservation.path.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(reservation.path);
    struct stat st {};
    // lstat() does not follow a link, so a link put in the file's place is left alone; so is a
    // file that has been written to or replaced, which shows in its size or inode.
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 ||
        st.st_dev != reservation.device || st.st_ino != reservation.inode)
        return false;
    return ::unlink(path.constData()) == 0;
}

QList<DocumentsFiles::SettingsFile> DocumentsFiles::settingsFiles(int atMost) {
    const QDir where(folder());
    const UniqueDescriptor dir(::open(QFile::encodeName(where.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || atMost <= 0)
        return {};
    // The stream gets a descriptor of its own, which closedir() closes.
    const int copy = ::dup(dir.get());
    DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!stream) {
        // fdopendir() takes over the descriptor only when it succeeds.
        if (copy >= 0)
            ::close(copy);
        return {};
    }
    struct Found {
        QString name;
        struct stat st;
    };
    std::vector<Found> found;
    while (const dirent* entry = ::readdir(stream)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(xmlSuffix, Qt::CaseInsensitive))
            continue;
        struct stat st {};
        if (::fstatat(dir.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back({name, st});
    }
    ::closedir(stream);
    // Equal times fall back to the name, which gives a fixed order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (newer(a.st, b.st) || newer(b.st, a.st))
            return newer(a.st, b.st);
        return a.name < b.name;
    });
    QList<SettingsFile> files;
    for (const Found& f : found) {
        // The cut comes after sorting, so the newest files are the ones kept.
        if (files.size() >= atMost)
            break;
        files.append({f.name, where.filePath(f.name), timeOf(f.st)});
    }
    return files;
}
