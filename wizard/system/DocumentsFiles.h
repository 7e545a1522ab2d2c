#pragma once

#include "Problem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

// Settings files in the user's Documents folder, without a file dialog: a free name to save a new
// file under, and the settings files that are there, to load one from a short list.
//
// The folder is XDG_DOCUMENTS_DIR where the environment sets it to an absolute path, else
// QStandardPaths' DocumentsLocation (the desktop's user-dirs.dirs, else ~/Documents). A folder
// that is not there is created, with its missing parents, for a save; for a load it is an empty
// list, as is a folder that cannot be read.
//
// How to save there without overwriting anything: reserve a name, then write the settings over
// the empty file that reserving created, through the switch's writeXML (its atomic replace puts
// the new file in place of that one, which this program created a moment before), and abandon
// the reservation when the write failed:
//
//     const DocumentsFiles::Reservation file = DocumentsFiles::reserveFreeName(name);
//     if (!file.ok())                       // *file.problem says why (fileNotSaved)
//     else if (!device.writeXML(file.path)) // device.lastProblem() says why
//         DocumentsFiles::abandon(file);
//
// Whether a name is free is not asked before it is taken: the file is created exclusively, so a
// file that appears under the same name meanwhile is never replaced (the next number is taken).
namespace DocumentsFiles {

// The most files the list holds (the newest ones).
constexpr int listedAtMost = 50;
// The most numbers a save tries ("name (2).xml" … "name (999).xml") before it gives up.
constexpr int numbersTried = 999;

// The Documents folder (it need not exist).
QString folder();

// `name` with a number before its ".xml" (or the `suffix` given): "Quorvellane settings.xml" and 2
// give "Quorvellane settings (2).xml"; 1 gives the name as it is. A name without the suffix (in any
// case) gets it added.
QString numberedName(const QString& name, int number, const QString& suffix = QStringLiteral(".xml"));

// A file just created, empty, under a name that was free.
struct Reservation {
    QString path;                   // the file's path, empty when none was created
    std::optional<Problem> problem; // why none was created: fileNotSaved with the reason
    dev_t device = 0;               // which file it is, for abandon()
    ino_t inode = 0;
    bool ok() const { return !problem.has_value(); }
};

// How a reserved file is created: `openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW
// | O_CLOEXEC, 0666)`, returning the descriptor or -1 with errno set. Tests pass a call of their own
// to make the system refuse (EACCES, ENOSPC) or another program take a name first.
using CreateCall = int (*)(int directory, const char* name);
int createExclusively(int directory, const char* name);

// Creates the first free one of `name`, "name (2).xml", "name (3).xml", … in the Documents folder
// (creating the folder where it is missing), as an empty regular file, exclusively: an existing
// file or link of that name is never opened. `name` is a file name; one with a slash, an empty
// one and "." or ".." are refused (EINVAL). Other kinds of file (a sheet's ".pdf") give their
// `suffix`, which numberedName keeps last.
Reservation reserveFreeName(const QString& name, CreateCall create = createExclusively,
                            const QString& suffix = QStringLiteral(".xml"));

// Removes a reserved file after a write into it failed: only while it is still the very file
// reserved and still empty. Returns whether it was removed.
bool abandon(const Reservation& reservation);

// A settings file in the Documents folder.
struct SettingsFile {
    QString name; // the file's name in the folder
    QString path; // the folder and the name
    QDateTime modified;
};

// The settings files in the Documents folder, newest first (the same time: by name), at most
// `atMost` of them: the regular files whose names end in ".xml" (in any case) and do not start
// with a dot. Symbolic links are left out, so that nothing outside the folder is listed; so are
// folders and other kinds of file.
QList<SettingsFile> settingsFiles(int atMost = listedAtMost);

} // namespace DocumentsFiles
