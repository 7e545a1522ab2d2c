#pragma once

#include "AtomicFileReplace.h"
#include "Problem.h"
#include "QuorvellaneSettings.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// Writes a settings file: one empty root element `VibrationSwitch` with the nine attributes,
// UTF-8, replacing the target atomically.
class QuorvellaneXMLWriter {
public:
    // Logs "XML Document:" and the document, then writes it to `path`, a file name given as the
    // bytes the file system stores (any bytes but NUL, not necessarily UTF-8).
    //
    // The target is a regular file or a new name; a symbolic link is followed to the name at the
    // end of its chain, which then gets the document while the link stays a link (but not a link
    // that another user put into a shared sticky folder such as /tmp). The document is written
    // whole to a new file beside the target, synced, and renamed over the target, so a failed
    // write leaves an existing file as it was (AtomicFileReplace). The new file keeps the
    // permission bits of the file it replaces; a new name gets 0666 less the umask.
    //
    // Anything else at the target (a device node, a FIFO, a socket, a directory, a symbolic link
    // to one of those, a chain of links that does not end) is neither written to nor replaced.
    // False, after "Write failed. Boo.", when the file could not be written.
    static bool write(const std::string& path, const QuorvellaneSettings& settings);

    // The same, with the problem of a failed write: fileNotSaved with the path and the reason
    // (the system's error, no regular file, a link not followed); none when the file is in place.
    // `calls` are the system calls of the replace (a test's, to see them or make one fail).
    static std::optional<Problem>
    save(const std::string& path, const QuorvellaneSettings& settings,
         AtomicFileReplace::SystemCalls& calls = AtomicFileReplace::systemCalls());

    // The problem of a replace that did not happen (any file this program writes whole):
    // fileNotSaved with `path`, the reason, and the system's error where the system refused.
    static Problem notSaved(const std::string& path, const AtomicFileReplace::Outcome& outcome);

    // The same for a name from a file dialog: it is turned into the file system's bytes with
    // QFile::encodeName.
    static bool write(const QString& filename, const QuorvellaneSettings& settings);

    // The same for a terminated byte string (so that a literal name picks neither of the others).
    static bool write(const char* path, const QuorvellaneSettings& settings);

    // The document as written: an XML declaration and the root element on one line, ended by
    // a line feed (which the log leaves out).
    static QByteArray documentText(const QuorvellaneSettings& settings);

    static QString pathName(QuorvellaneModelTypes::OutputPath path);
    static QString modeName(QuorvellaneModelTypes::OutputMode mode);
};
