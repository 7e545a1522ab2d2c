#pragma once

#include "PtyPair.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the dongle during discovery: a pseudo-terminal whose slave node is reachable
// through the link directory/linkName, and a thread on the master that answers every version query
// (the four bytes 'c' 'b' 'v' 0) with the next reply of its script: chosen bytes, silence, or an
// unplug (master closed, link removed). Queries past the end of the script get its last reply.
class PtyResponder {
public:
    struct Reply {
        enum class Kind { answer, silence, unplug };
        Kind kind = Kind::silence;
        std::vector<uint8_t> bytes;
    };
    static Reply answer(std::vector<uint8_t> bytes) { return {Reply::Kind::answer, std::move(bytes)}; }
    static Reply answer(const std::string& bytes) {
        return answer(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    static Reply silence() { return {Reply::Kind::silence, {}}; }
    static Reply unplug() { return {Reply::Kind::unplug, {}}; }
    // A correct version answer: 'r' 'b' 'v', the text's length, the text.
    static std::vector<uint8_t> versionFrame(const std::string& text);

    PtyResponder(const std::string& directory, const std::string& linkName, std::vector<Reply> script);
    ~PtyResponder();
    PtyResponder(const PtyResponder&) = delete;
    PtyResponder& operator=(const PtyResponder&) = delete;

    const std::string& linkPath() const { return _linkPath; }
    const PtyPair& pty() const { return _pty; }
    int queries() const { return _queries.load(); }
    // Every byte the port wrote so far.
    std::vector<uint8_t> received() const;

private:
    void serve();
    void reply(const Reply& reply);

    PtyPair _pty;
    std::string _linkPath;
    std::vector<Reply> _script;
    std::atomic<int> _queries{0};
    std::atomic<bool> _stop{false};
    bool _unplugged = false; // serving thread only
    mutable std::mutex _mutex;
    std::vector<uint8_t> _received;
    std::thread _thread;
};
