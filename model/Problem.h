#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A failure as the layer that met it reports it: what kind of failure it is and the facts that the
// words for it need (a node, an error code, an attribute of the settings file, the file's text, a
// range), never the words themselves. ProblemText words every kind in English, for the
// command-line program, lastError() and the diagnostic log; the wizard words each kind in the
// language it shows.
struct Problem {
    enum class Kind : uint8_t {
        // Connecting.
        alreadyConnected,     // a port is open already
        noDongle,             // no dongle answered; `nodes` says what became of the nodes looked at
        notSerialDevice,      // `path`, named by the user, is no serial device; `example` is a node to name
        multipleDongles,      // a warning, not a failure: several dongles answered, the first one is used
        severalDongles,       // several dongles answered (`paths`) and none was chosen
        portFailed,           // the port of the dongle at `path` did not open
        unrecognizedResponse, // the version or status query to the dongle at `path` failed (`code`)
        linkDown,             // the dongle at `path` answered, its device is off or not in configuration mode
        // Reading the settings; `code` names the query and what went wrong.
        readExchangeFailed, // an exchange raised an error (no answer, or the line went away)
        readTimeout,        // a query was not written whole
        readInvalid,        // an answer was a refusal, or not of the query's kind
        lostConnection,     // there is no connection, or it was lost
        // Programming; `code` names the command and what went wrong.
        writeDisconnected, // the line went away, or no answer came
        writeRefused,      // the device refused the command
        // Loading a settings file.
        fileNotLoaded,     // no regular file that could be read whole, or one too large
        fileNotParsed,     // no well-formed XML, or a document type in it
        attributeMissing,  // the file has no value for `attribute`
        attributeInvalid,  // `attribute` is in the file, but its text names no value of its kind
        numberOutOfRange,  // `attribute` is no usable number from `low` to `high`; `fileText` as quoted
        secondsOutOfRange, // the same for a number of seconds
        // Programming, the settings read back after the store command; `code` names the query.
        settingsNotKept, // the device reads back `setting` otherwise than it was sent
    };

    // What happened, where the coded text alone would mislead: said in a line of its own after it.
    enum class Detail : uint8_t {
        none,
        silentAfterVersion, // the dongle answered the version query, then not the status query
        noAnswerInTime,     // no answer within the exchange's time-out (a later one is not taken)
        storeUnanswered,    // every setting was taken, the store command got no answer
        readBackUnanswered, // no answer to a query of the read-back after the store command
        readBackRefused,    // the read-back's answer was a refusal or could not be read
    };

    // settingsNotKept: the setting that reads back otherwise.
    enum class Setting : uint8_t { radio, outputPath, detection, cutoff, threshold, keys };

    // A node that discovery looked at and that gave no dongle, and why.
    struct Node {
        enum class Fate : uint8_t {
            busy,             // in use by another program
            permissionDenied, // this user may not open it
            missing,          // named by the user, and nothing is there
            silent,           // opened and asked, and no answer came
        };
        std::string path{};
        Fate fate = Fate::silent;
        friend bool operator==(const Node&, const Node&) = default;
    };

    Kind kind = Kind::alreadyConnected;
    std::string path{}; // the node or file concerned
    std::string code{}; // an error code such as CC/NR or QCHD/TO
    // noDongle: the nodes in walk order, those that could not be opened first.
    std::vector<Node> nodes{};
    // severalDongles: the dongles' nodes.
    std::vector<std::string> paths{};
    // notSerialDevice: the kind of node to name instead, e.g. /dev/ttyACM0.
    std::string example{};
    // noDongle with a node this user may not open: the group that owns the first such node and the
    // user's name, when both are known.
    std::string group{};
    std::string user{};
    // The settings file: the attribute's name in the file, and for a number out of range the
    // file's text as a message quotes it (shortened, unprintable characters as '?') and the range.
    std::string attribute{};
    std::string fileText{};
    float low = 0.0f;
    float high = 0.0f;
    Detail detail = Detail::none;
    // settingsNotKept: the setting, and for the threshold (on the file's scale) and the cutoff (in
    // seconds) the value sent and the value the device reads back.
    Setting setting = Setting::radio;
    float sent = 0.0f;
    float readBack = 0.0f;

    friend bool operator==(const Problem&, const Problem&) = default;
};

namespace ProblemKinds {

// The kind's name as the code spells it (for test traces and the like); none for a value that is
// no kind.
constexpr const char* name(Problem::Kind kind) {
    using K = Problem::Kind;
    switch (kind) {
    case K::alreadyConnected:
        return "alreadyConnected";
    case K::noDongle:
        return "noDongle";
    case K::notSerialDevice:
        return "notSerialDevice";
    case K::multipleDongles:
        return "multipleDongles";
    case K::severalDongles:
        return "severalDongles";
    case K::portFailed:
        return "portFailed";
    case K::unrecognizedResponse:
        return "unrecognizedResponse";
    case K::linkDown:
        return "linkDown";
    case K::readExchangeFailed:
        return "readExchangeFailed";
    case K::readTimeout:
        return "readTimeout";
    case K::readInvalid:
        return "readInvalid";
    case K::lostConnection:
        return "lostConnection";
    case K::writeDisconnected:
        return "writeDisconnected";
    case K::writeRefused:
        return "writeRefused";
    case K::fileNotLoaded:
        return "fileNotLoaded";
    case K::fileNotParsed:
        return "fileNotParsed";
    case K::attributeMissing:
        return "attributeMissing";
    case K::attributeInvalid:
        return "attributeInvalid";
    case K::numberOutOfRange:
        return "numberOutOfRange";
    case K::secondsOutOfRange:
        return "secondsOutOfRange";
    case K::settingsNotKept:
        return "settingsNotKept";
    }
    return nullptr;
}

// Every kind once, in the enum's order, for whatever must handle them all (the tests of the
// words walk it).
inline constexpr std::array all{
    Problem::Kind::alreadyConnected,     Problem::Kind::noDongle,          Problem::Kind::notSerialDevice,
    Problem::Kind::multipleDongles,      Problem::Kind::severalDongles,    Problem::Kind::portFailed,
    Problem::Kind::unrecognizedResponse, Problem::Kind::linkDown,          Problem::Kind::readExchangeFailed,
    Problem::Kind::readTimeout,          Problem::Kind::readInvalid,       Problem::Kind::lostConnection,
    Problem::Kind::writeDisconnected,    Problem::Kind::writeRefused,      Problem::Kind::fileNotLoaded,
    Problem::Kind::fileNotParsed,        Problem::Kind::attributeMissing,  Problem::Kind::attributeInvalid,
    Problem::Kind::numberOutOfRange,     Problem::Kind::secondsOutOfRange,
    Problem::Kind::settingsNotKept,
};

// The list holds each kind at its own place, and the value after the last one is no kind: a kind
// added to the enum (name() must name it, or the switch warns) and left out here stops the build.
constexpr bool listsEveryKind() {
    for (size_t i = 0; i < all.size(); ++i)
        if (static_cast<size_t>(all[i]) != i)
            return false;
    return name(static_cast<Problem::Kind>(all.size())) == nullptr;
}
static_assert(listsEveryKind(), "ProblemKinds::all must list every Problem::Kind, in order");

} // namespace ProblemKinds
