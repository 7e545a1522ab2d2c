#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

// Replaces a small file in one step, with POSIX calls only, so that a name is taken exactly as the
// bytes the file system stores.
namespace AtomicFileReplace {

// Why a replace did not happen.
enum class Fault : uint8_t {
    none,          // it did: the file is in place
    system,        // the system refused a step: `error` is its error number (EISDIR for a folder)
    notRegular,    // the name is a device node, a FIFO or a socket (or a link to one)
    protectedLink, // a symbolic link on the way lies in a sticky world-writable folder and belongs
                   // to neither the folder's owner nor this user (`link` names it)
};

struct Outcome {
    Fault fault = Fault::none;
    int error = 0;
    std::string link;
    bool ok() const { return fault == Fault::none; }
};

// The calls that create, fill, sync, link and rename the new file, one virtual function each, so
// that a test can record their order or make one of them fail (with ENOSPC, EACCES, …) as the
// system would. Each returns what the system call returns and leaves errno as it does.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    // An unnamed regular file in the directory (O_TMPFILE); where the system or the file system
    // has none, -1 with EOPNOTSUPP, EISDIR or EINVAL, and a named file is created instead.
    virtual int openUnnamed(int directory, mode_t mode);
    // A new file of that name in the directory (O_CREAT | O_EXCL).
    virtual int create(int directory, const char* name, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    // fsync of the new file, and after the rename of the directory.
    virtual int sync(int fd);
    // Gives the unnamed file `fd` the name in the directory.
    virtual int link(int fd, int directory, const char* name);
    virtual int rename(int directory, const char* from, const char* to);
};

// The calls as the system makes them.
SystemCalls& systemCalls();

// The temporary names this writer gives its new files beside `base`: "." followed by the name (at
// most 200 bytes of it), ".qv-", eight letters or digits and ".tmp".
bool isTemporaryName(std::string_view name, std::string_view base);

// Writes `contents` as the whole of the file `path`; the outcome tells whether it is in place.
//
// - `path` is followed through symbolic links to the name at the end of the chain; a link stays a
//   link and its final name gets the contents. A link in a sticky folder that anyone may write
//   (such as /tmp) is followed only when it belongs to this user or to the folder's owner, as
//   the kernel's protected_symlinks rule has it, whether or not the machine turns that rule on.
//   The final name must be a regular file or not exist yet; for anything else (a device node, a
//   FIFO, a socket, a directory, a chain of links that does not end) nothing is opened for
//   writing, replaced or created. The kind is taken from a descriptor opened on the name without
//   following a link, so a name that is swapped for a link in between is refused too.
// - The contents go to a new file in the same directory: on Linux an unnamed one (O_TMPFILE) that
//   gets a temporary name (see isTemporaryName) only once it is written whole and synced, just
//   before it is renamed over the final name; elsewhere a file of that temporary name from the
//   start. The directory is synced after the rename. Until the rename the old file is untouched;
//   on any failure the temporary entry is removed again. While a writer lives it holds a lock on
//   its new file; temporary entries beside the same name that nobody holds (left by a writer
//   that was killed) and that belong to this user are removed at the next replace.
// - An existing file that the process may not write is refused, although the directory would
//   allow to replace it.
// - A replaced file's permission bits (0777) are kept; a new name gets 0666 less the umask (and
//   whatever the directory's default ACL adds), as any newly created file does. Owner and group are
//   those of the writing process.
// - An empty path (ENOENT) or one that holds a NUL byte (EINVAL) is refused.
Outcome replace(const std::string& path, std::string_view contents, SystemCalls& calls = systemCalls());

} // namespace AtomicFileReplace
