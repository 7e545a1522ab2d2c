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
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing slash.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
