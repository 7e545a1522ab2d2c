#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// How many descriptors of this process refer to the node at path (links followed); -1 when the
// node cannot be looked at. A port that was closed leaves none behind.
inline int descriptorsOpenOn(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return -1;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    const int own = ::dirfd(dir);
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        struct stat other {};
        if (::fstatat(own, entry->d_name, &other, 0) == 0 && other.st_dev == target.st_dev &&
            other.st_ino == target.st_ino)
            ++count;
    }
    ::closedir(dir);
    return count;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs check in a forked child and returns what it returned (empty when all went well), or no
// value when there is no child to be had. The child may change its process state freely (a new
// session, a controlling terminal, signal dispositions) without touching the test's. Call it only
// while this process runs no other thread of its own.
inline std::optional<std::string> runInChild(const std::function<std::string()>& check) {
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        const std::string message = check();
        size_t done = 0;
        while (done < message.size()) {
            const ssize_t n = ::write(channel[1], message.data() + done, message.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child did not end normally (status " + std::to_string(status) + ")";
    return message;
}

// Runs check without root's privileges, for tests of permission failures (root is never refused).
// As root: in a forked child that becomes the user nobody (65534); otherwise right here. check
// returns an empty text when all went well, else what went wrong. The result is that text, or no
// value when the privileges could not be dropped. Call it only while this process runs no other
// thread of its own.
inline std::optional<std::string> runUnprivileged(const std::function<std::string()>& check) {
    if (::geteuid() != 0)
        return check();
    const char* const notDropped = "\x01";
    const std::optional<std::string> message = runInChild([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            return notDropped;
        return check();
    });
    if (message && *message == notDropped)
        return std::nullopt;
    return message;
}
