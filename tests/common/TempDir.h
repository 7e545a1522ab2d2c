#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

// A fresh directory under /tmp, removed with everything in it when the object goes. It is
// readable and searchable by everyone, so that a child process without privileges can walk it too
// (declare it before the fakes that put their links into it). A test that hands paths around as
// QStrings may as well use QTemporaryDir; this is the one for the tests that speak std::string.
class TempDir {
public:
    // The name begins with /tmp/qv-<label>-.
    explicit TempDir(const std::string& label = "test") {
        std::string pattern = "/tmp/qv-" + label + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        _path = pattern;
        ::chmod(_path.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing slash.
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};
