#pragma once

#include <string>
#include <string_view>

// Replaces a small file in one step, with POSIX calls only, so that a name is taken exactly as the
// bytes the file system stores.
namespace AtomicFileReplace {

// Writes `contents` as the whole of the file `path` and returns true when it is in place.
//
// - `path` is followed through symbolic links to the name at the end of the chain; a link stays a
//   link and its final name gets the contents. The final name must be a regular file or not exist
//   yet; for anything else (a device node, a FIFO, a socket, a directory, a chain of links that
//   does not end) nothing is opened for writing, replaced or created, and the result is false.
//   The kind is taken from a descriptor opened on the name without following a link, so a name
//   that is swapped for a link in between is refused too.
// - The contents go to a new temporary file in the same directory ("." followed by the name and a
//   random suffix), written whole, synced, and then renamed over the final name. Until the rename
//   the old file is untouched; on any failure the temporary file is removed again.
// - An existing file that the process may not write is refused, although the directory would
//   allow to replace it.
// - A replaced file's permission bits (0777) are kept; a new name gets 0666 less the umask (and
//   whatever the directory's default ACL adds), as any newly created file does. Owner and group are
//   those of the writing process.
// - An empty path or one that holds a NUL byte is refused.
bool replace(const std::string& path, std::string_view contents);

} // namespace AtomicFileReplace
