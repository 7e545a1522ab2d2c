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
        fileNotLoaded,     // no regular file that could be read whole, or one too large; `path`,
                           // `fileFault` and `error` say which and why, when known
        fileNotParsed,     // no well-formed XML, or a document type in it; `path`, `fileFault`,
                           // `line`, `column` and `detail` say where and what, when known
        attributeMissing,  // the file has no value for `attribute`
        attributeInvalid,  // `attribute` is in the file, but its text names no value of its kind
        numberOutOfRange,  // `attribute` is no usable number from `low` to `high`; `fileText` as quoted
        secondsOutOfRange, // the same for a number of seconds
        // Starting the calibration readings: the device refused the start, half answered it, or
        // gave no answer.
        clarityReadingsNotStarted,  // the clarity stream was not switched on
        durationReadingsNotStarted, // the first query of the last hum's length was not answered
        // The settings file: attribute texts that name no value, and a file not written.
        keyNameUnknown, // `attribute`'s text (`fileText`, as quoted) is no key name
        numberMissing,  // `attribute`'s text (`fileText`) holds no number at all
        decimalComma,   // `attribute`'s number (`fileText`) has a decimal comma; `detail` is it with a point
        fileNotSaved,   // the settings file `path` was not written; `fileFault` (and `error`) say why
        // Programming, the settings read back after the store command; `code` names the query.
        settingsNotKept, // the device reads back `setting` otherwise than it was sent
        // The step before programming: the backup of the settings a device holds, and an interrupt
        // that came before the first programming command.
        backupNotWritten, // nothing was backed up into the folder or file `path`; `fileFault` (and
                          // `error`) say why
        programmingInterrupted, // the step before programming was interrupted: nothing was programmed
    };

    // Why a settings file could not be read, parsed or written.
    enum class FileFault : uint8_t {
        none,          // not known (or no file concerned)
        system,        // the system refused: `error` is its error number (ENOENT, EISDIR, ENOSPC, …)
        notRegular,    // a device node, a FIFO, a socket: no regular file
        tooLarge,      // larger than any settings file
        syntax,        // no well-formed XML: the parser stopped at `line`, `column` and said `detail`
        documentType,  // a document type declaration, at `line`, `column`
        notUtf8,       // a document read as UTF-8 that holds bytes which are not
        protectedLink, // a symbolic link (`path`) in a shared sticky folder, owned by neither the
                       // folder's owner nor this user: not followed
    };

    // What happened, where the coded text alone would mislead: said in a line of its own after it.
    enum class Happened : uint8_t {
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
            // What the user named for discovery and is not there to be opened.
            danglingLink, // named by the user: a symbolic link to nothing that exists
            linkLoop,     // named by the user: a symbolic link that leads round in a loop
            noFolder,     // the directory named to look in: it does not exist or is no folder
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
    // A settings file that could not be read, parsed or written: why (see FileFault), the system's
    // error number, and where the parser stopped. `detail`: the parser's words; for decimalComma
    // the file's number written with a point.
    FileFault fileFault = FileFault::none;
    int error = 0;
    long long line = 0;
    long long column = 0;
    std::string detail{};
    // What happened, where the coded text alone would mislead (see Happened).
    Happened happened = Happened::none;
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
    case K::clarityReadingsNotStarted:
        return "clarityReadingsNotStarted";
    case K::durationReadingsNotStarted:
        return "durationReadingsNotStarted";
    case K::keyNameUnknown:
        return "keyNameUnknown";
    case K::numberMissing:
        return "numberMissing";
    case K::decimalComma:
        return "decimalComma";
    case K::fileNotSaved:
        return "fileNotSaved";
    case K::settingsNotKept:
        return "settingsNotKept";
    case K::backupNotWritten:
        return "backupNotWritten";
    case K::programmingInterrupted:
        return "programmingInterrupted";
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
    Problem::Kind::clarityReadingsNotStarted,
    Problem::Kind::durationReadingsNotStarted,
    Problem::Kind::keyNameUnknown,
    Problem::Kind::numberMissing,
    Problem::Kind::decimalComma,
    Problem::Kind::fileNotSaved,
    Problem::Kind::settingsNotKept,
    Problem::Kind::backupNotWritten,
    Problem::Kind::programmingInterrupted,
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
