/*
 * Keeps one symbolic link in a directory for as long as the object lives. The constructor only
 * settles the path; create() makes the link and records its target, and remove(), which the
 * destructor also runs, compares that record with the disk before it deletes.
 */
#include "DeviceLink.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string makeTempDirectory() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "quorvellane-fake-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a buffer it may change, which is
    // also the result.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return pattern;
}

} // namespace

DeviceLink::DeviceLink(std::string directory, std::string name) : directory_(std::move(directory)) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw std::invalid_argument("not a link name: '" + name + "'");
    if (directory_.empty()) {
        directory_ = makeTempDirectory();
        ownsDirectory_ = true;
    } else {
        std::filesystem::create_directories(directory_);
    }
    path_ = directory_ + "/" + name;
}

DeviceLink::~DeviceLink() {
    remove();
    if (ownsDirectory_) {
        std::error_code ec;
        std::filesystem::remove(directory_, ec); // fails, harmlessly, unless empty
    }
}

void DeviceLink::create(const std::string& target) {
    remove();
    struct stat st {};
    // lstat sees the link itself, so one whose target is gone is still found and replaced; symlink
    // would fail on it.
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error(path_ + " exists and is not a link");
        ::unlink(path_.c_str());
    }
    if (::symlink(target.c_str(), path_.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink " + path_);
    target_ = target;
    created_ = true;
}

void DeviceLink::remove() {
    if (!created_)
        return;
    created_ = false;
    char target[PATH_MAX];
    // readlink adds no terminating NUL, so only the returned length marks the end.
    const ssize_t n = ::readlink(path_.c_str(), target, sizeof target);
    // Someone may have put another link there meanwhile; only ours goes.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == target_)
        ::unlink(path_.c_str());
}
