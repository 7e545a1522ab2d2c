#pragma once

#include <string>

// The name under which discovery finds the fake dongle: a symbolic link in a chosen directory
// (or in a temporary one of its own) pointing at the pseudo-terminal's slave node, named with the
// platform's USB modem prefix.
class DeviceLink {
public:
    // An empty `directory` makes a new temporary directory, removed again by the destructor (when
    // nothing but our link was ever in it); a given one is created when missing and always kept.
    DeviceLink(std::string directory, std::string name);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Points the link at `target`. A link left behind by an earlier run is replaced; anything else
    // of that name is left alone and std::runtime_error is thrown. std::system_error when the
    // system refuses.
    void create(const std::string& target);
    // Removes the link if it is still the one we made.
    void remove();

    const std::string& directory() const { return _directory; }
    const std::string& path() const { return _path; }

private:
    std::string _directory;
    std::string _path;
    std::string _target;
    bool _ownsDirectory = false;
    bool _created = false;
};
