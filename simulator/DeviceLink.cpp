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

DeviceLink::DeviceLink(std::string directory, std::string name) : _directory(std::move(directory)) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw std::invalid_argument("not a link name: '" + name + "'");
    if (_directory.empty()) {
        _directory = makeTempDirectory();
        _ownsDirectory = true;
    } else {
        std::filesystem::create_directories(_directory);
    }
    _path = _directory + "/" + name;
}

DeviceLink::~DeviceLink() {
    remove();
    if (_ownsDirectory) {
        std::error_code ec;
        std::filesystem::remove(_directory, ec); // fails, harmlessly, unless empty
    }
}

void DeviceLink::create(const std::string& target) {
    remove();
    struct stat st {};
    if (::lstat(_path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error(_path + " exists and is not a link");
        ::unlink(_path.c_str());
    }
    if (::symlink(target.c_str(), _path.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink " + _path);
    _target = target;
    _created = true;
}

void DeviceLink::remove() {
    if (!_created)
        return;
    _created = false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(_path.c_str(), target, sizeof target);
    // Someone may have put another link there meanwhile; only ours goes.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == _target)
        ::unlink(_path.c_str());
}
