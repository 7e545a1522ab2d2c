/*
 * Plays a scripted device on the master end of a pseudo-terminal. The serving thread collects
 * incoming bytes, finds version queries in them and performs one scripted reply for each. The test
 * thread sees its progress through the atomic query count and a copy of the received bytes taken
 * under the mutex.
 */
#include "PtyResponder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <unistd.h>

namespace {
const std::vector<uint8_t> VersionQuery = {99, 98, 118, 0};
}

std::vector<uint8_t> PtyResponder::versionFrame(const std::string& text) {
    std::vector<uint8_t> frame;
    frame.reserve(4 + text.size());
    // The text "1.2" gives 114, 98, 118, 3 and then its three characters.
    for (const uint8_t byte : {uint8_t{114}, uint8_t{98}, uint8_t{118}, static_cast<uint8_t>(text.size())})
        frame.push_back(byte);
    for (const char c : text)
        frame.push_back(static_cast<uint8_t>(c));
    return frame;
}

PtyResponder::PtyResponder(const std::string& directory, const std::string& linkName,
                           std::vector<Reply> script)
    : _linkPath(directory + "/" + linkName), _script(std::move(script)) {
    // Keeps the script from being empty, since serve picks its last entry by size() - 1.
    if (_script.empty())
        _script.push_back(silence());
    if (::symlink(_pty.slavePath().c_str(), _linkPath.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink");
    // Started last, when the link exists and nothing further in the constructor can throw.
    _thread = std::thread([this] { serve(); });
}

PtyResponder::~PtyResponder() {
    _stop = true;
    _thread.join();
    ::unlink(_linkPath.c_str());
}

std::vector<uint8_t> PtyResponder::received() const {
    std::lock_guard lock(_mutex);
    return _received;
}

void PtyResponder::serve() {
    std::vector<uint8_t> pending;
    while (!_stop) {
        if (_unplugged) {
            ::usleep(10'000);
            continue;
        }
        pollfd entry{_pty.master(), POLLIN, 0};
        // The 10 ms limit lets the thread notice _stop on a quiet line, so the destructor's join
        // returns soon.
        if (::poll(&entry, 1, 10) <= 0 || (entry.revents & POLLIN) == 0)
            continue;
        uint8_t buffer[256];
        const ssize_t n = ::read(_pty.master(), buffer, sizeof buffer);
        if (n <= 0)
            continue;
        {
            std::lock_guard lock(_mutex);
            _received.insert(_received.end(), buffer, buffer + n);
        }
        pending.insert(pending.end(), buffer, buffer + n);
        // A query may arrive in pieces or after other bytes. An incomplete one waits in pending;
        // on a mismatch one byte is dropped and the search goes on, so 0, 99, 98, 118, 0 matches
        // at the second step.
        while (pending.size() >= VersionQuery.size() && !_unplugged) {
            if (std::equal(VersionQuery.begin(), VersionQuery.end(), pending.begin())) {
                pending.erase(pending.begin(), pending.begin() + 4);
                // Counted before the reply goes out, so that whoever got the reply sees the count.
                const size_t index = static_cast<size_t>(_queries++);
                // With two replies, the third query has index 2 and min(2, 1) picks the last
                // again.
                reply(_script[std::min(index, _script.size() - 1)]);
            } else {
                pending.erase(pending.begin());
            }
        }
    }
}

void PtyResponder::reply(const Reply& reply) {
    switch (reply.kind) {
    case Reply::Kind::answer:
        _pty.send(reply.bytes);
        break;
    case Reply::Kind::silence:
        break;
    case Reply::Kind::unplug:
        ::unlink(_linkPath.c_str());
        // The link is already gone here, so whoever notices the hang-up no longer finds the name.
        _pty.closeMaster();
        _unplugged = true;
        break;
    }
}
