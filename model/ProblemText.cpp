/*
 * Turns a Problem record into English sentences. The text is built in layers: english takes the
 * words of the problem's kind from codedText, which hands connection kinds, attribute faults and
 * file faults to helpers, and then adds a paragraph from detailText if the record says what
 * happened. The diagnostic log enters through logged, which differs from english for missing
 * attributes. Nothing here keeps state between calls: each function reads the Problem and constant
 * tables and returns a new string. Which fields of the record matter depends on its kind, so the
 * code that fills a Problem must set the fields its kind's branch reads.
 */
#include "ProblemText.h"

#include "QuorvellaneModelTypes.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

using Kind = Problem::Kind;
using Fate = Problem::Node::Fate;

// How the texts of the settings file name each attribute when it is missing or names no value.
struct AttributeWords {
    // The key of the row, compared by content with the attribute name that a Problem carries.
    const char* attribute;
    const char* missing;
    // Equal to missing in each row but the one for the long output key; attributeText picks it
    // when the text is for the log.
    const char* missingLogged;
    const char* invalid;
};

// An attribute without a row still gets a text, because the callers of wordsFor fall back to
// "Missing " or "Invalid " followed by the attribute's own name.
constexpr AttributeWords attributeWords[] = {
    {SettingsAttributes::outputPath, "Missing output path", "Missing output path", "Invalid output path"},
    {SettingsAttributes::outputMode, "Missing output mode", "Missing output mode", "Invalid output mode"},
    {SettingsAttributes::longOutputEnabled, "Missing long enabled", "Missing long enabled",
     "Invalid long enabled"},
    {SettingsAttributes::shortOutputEnabled, "Missing short enabled", "Missing short enabled",
     "Invalid short enabled"},
    {SettingsAttributes::longOutputKey, "Missing long output key",
     "Misisng long output key", // kept: the log has always spelled it so
     "Invalid long output key"},
    {SettingsAttributes::shortOutputKey, "Missing short output key", "Missing short output key",
     "Invalid short output key"},
    {SettingsAttributes::directOutputKey, "Missing direct output key", "Missing direct output key",
     "Invalid direct output key"},
    {SettingsAttributes::sensitivity, "Missing sensitivity", "Missing sensitivity", "Invalid sensitivity"},
    {SettingsAttributes::cutoff, "Missing cutoff", "Missing cutoff", "Invalid cutoff"},
};

// Searches the table row by row. The pointer returned leads into the constant table, so it stays
// valid for the whole run and nobody frees it; it is null for an attribute without a row, which
// each caller must check before use.
const AttributeWords* wordsFor(const std::string& attribute) {
    for (const AttributeWords& words : attributeWords)
        if (attribute == words.attribute)
            return &words;
    return nullptr;
}

// Serves attributeMissing and attributeInvalid. The logged flag matters only for a missing
// attribute: for the long output key it selects the log's own spelling, while an invalid value
// reads the same in both places.
std::string attributeText(const Problem& p, bool logged) {
    const AttributeWords* words = wordsFor(p.attribute);
    if (p.kind == Kind::attributeInvalid)
        return words ? words->invalid : "Invalid " + p.attribute;
    if (!words)
        return "Missing " + p.attribute;
    return logged ? words->missingLogged : words->missing;
}

// The invalid-value words of the attribute, then the file's text quoted and what is wrong with it.
std::string textRefusal(const Problem& p) {
    const AttributeWords* words = wordsFor(p.attribute);
    const std::string invalid = words ? words->invalid : "Invalid " + p.attribute;
    const std::string quotedText = "\"" + p.fileText + "\"";
    // codedText sends three kinds here, so the default branch is the one for decimalComma.
    switch (p.kind) {
    case Kind::keyNameUnknown:
        return invalid + ": " + quotedText + " is not a key name. Key names: " + ProblemText::keyNames() +
               ".";
    case Kind::numberMissing:
        return invalid + ": " + quotedText + " is not a number.";
    default:
        // Without a detail the text gives the general advice about the comma. With one, the detail
        // ends the sentence and no full stop is added, so it has to bring its own punctuation.
        if (p.detail.empty())
            return invalid + ": " + quotedText + " \u2014 write the number with a point and without a comma.";
        return invalid + ": " + quotedText + " \u2014 write the number with a point: " + p.detail;
    }
}

// The line after a file's coded text that says what happened to it; empty when nothing is known.
std::string fileReasonLine(const Problem& p) {
    // Both the name and the fault are needed for a useful line; if either is absent,
    // withReasonLine leaves the coded text as it is.
    if (p.path.empty() || p.fileFault == Problem::FileFault::none)
        return {};
    const std::string name = ProblemText::shownName(p.path);
    if (p.fileFault == Problem::FileFault::syntax)
        return name + ", line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " +
               p.detail;
    if (p.fileFault == Problem::FileFault::documentType)
        return name + ", line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " +
               ProblemText::fileReason(p) + ".";
    return name + ": " + ProblemText::fileReason(p) + ".";
}

// With no reason the result is exactly the coded constant. Otherwise the reason goes on the next
// line, so the constant still begins the text. The inner parentheses matter: they make a
// std::string first, as two plain character pointers cannot be added.
std::string withReasonLine(const char* coded, const Problem& p) {
    const std::string reason = fileReasonLine(p);
    return reason.empty() ? std::string(coded) : coded + ("\n" + reason);
}

// What became of a node named for discovery that is not there: a line that replaces the advice
// about plugging the dongle in. Empty for every other fate.
std::string namedPathLine(const Problem::Node& node) {
    switch (node.fate) {
    case Fate::missing:
        return node.path + " does not exist. Check the name given with --port.";
    case Fate::danglingLink:
        return node.path + " is a link that leads to nothing that exists. Check the name given with --port.";
    case Fate::linkLoop:
        return node.path + " is a link that leads round in a loop and never to a node. Check the name given "
                           "with --port.";
    // For this fate the node's path holds the folder, which is why the advice names the other
    // option.
    case Fate::noFolder:
        return "There is no folder " + node.path + ". Check the name given with --dev-dir.";
    default:
        return {};
    }
}

// The fixed text, or instead the lines of what was named and is not there; then after a blank
// line one line per node that could not be opened or stayed silent. When this user may not open
// one of them, a dongle was found: the text says so, instead of asking for it to be plugged in, and
// names the command that gives it access.
std::string noDongleText(const Problem& p) {
    std::string named;
    std::string reasons;
    bool denied = false;
    // A node adds to named or to reasons, not to both, because the fates that namedPathLine
    // answers are different from the three tested here. A node with any other fate adds nothing.
    for (const Problem::Node& node : p.nodes) {
        std::string line;
        if (node.fate == Fate::busy)
            line = node.path +
                   " is in use by another program. If it is the dongle, close that program and try again.";
        else if (node.fate == Fate::permissionDenied)
            line = "Permission to open " + node.path +
                   " was denied. To give the dongle to the person at this computer, run: sudo "
                   "quorvellane-cli setup-access --port " +
                   ProblemText::shellWord(node.path) +
                   " (or add your user to the group that owns it, usually dialout, and log in again).";
        else if (node.fate == Fate::silent)
            line = node.path + " was asked for its version but stayed silent.";
        if (const std::string instead = namedPathLine(node); !instead.empty())
            named += (named.empty() ? "" : "\n") + instead;
        // Skips the joining below, so that a node without a reason leaves no empty line in the
        // list.
        if (line.empty())
            continue;
        denied = denied || node.fate == Fate::permissionDenied;
        reasons += reasons.empty() ? "" : "\n";
        reasons += line;
    }
    std::string text;
    // One refused node is enough to change the opening. With a missing node and a refused one, the
    // text is the line about the missing node, a blank line, the sentence that a node was found, a
    // blank line, and the refusal with its command. With a missing node and a busy one, the middle
    // sentence is left out.
    if (denied)
        text = (named.empty() ? "" : named + "\n\n") +
               "A node that may be the Quorvellane Dongle was found, but it may not be opened.";
    else
        text = named.empty() ? "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port."
                             : named;
    if (!reasons.empty())
        text += "\n\n" + reasons;
    return text;
}

// The dongles, one a line, and how to name the one meant.
std::string severalDonglesText(const Problem& p) {
    std::string text = "Several dongles were found:";
    for (const std::string& path : p.paths)
        text += "\n  " + path;
    // Calling front() on an empty vector is undefined behaviour, so an empty list gives an empty
    // name instead.
    const std::string first = p.paths.empty() ? std::string() : p.paths.front();
    return text + "\nName the one to use with --port, for example --port " + first + ".";
}

// The caller supplies the middle words, such as "a decimal number of seconds". With limits 0.1 and
// 3 the sentence says "from 0.1 to 3" and then quotes the file's own text, so the reader sees what
// was refused.
std::string rangeText(const Problem& p, const char* what) {
    return p.attribute + " must be " + what + " from " + ProblemText::limitText(p.low) + " to " +
           ProblemText::limitText(p.high) + " (the file has \"" + p.fileText + "\").";
}

// The texts of connecting.
std::string connectText(const Problem& p) {
    switch (p.kind) {
    case Kind::alreadyConnected:
        return "Already connected to the Quorvellane Device.";
    case Kind::noDongle:
        return noDongleText(p);
    case Kind::notSerialDevice:
        return p.path + " is not a serial device. Name the dongle's node instead, for example " + p.example +
               ".";
    case Kind::multipleDongles:
        return "Multiple dongles found. To ensure that you program the correct device, please remove any "
               "extra USB dongles.";
    case Kind::severalDongles:
        return severalDonglesText(p);
    case Kind::portFailed:
        return "Error connecting to the serial port. It might already be in use.";
    case Kind::unrecognizedResponse:
        return "The device sent an unrecognized response.\n\n(Error code: " + p.code + ")";
    case Kind::linkDown:
        return "Please ensure that your Quorvellane is turned on and in configuration mode.";
    // Not reached through codedText, which passes on just the kinds listed above. A kind added to
    // that group there needs a case here too, or its text comes out empty.
    default:
        return {};
    }
}

// What the device reads back instead of the setting sent.
std::string readBackText(const Problem& p) {
    using Setting = Problem::Setting;
    const auto number = [](float value) { return SettingsTextConversion::formatNumber(value); };
    switch (p.setting) {
    case Setting::radio:
        return "another radio protocol";
    case Setting::outputPath:
        return "another output path";
    case Setting::detection:
        return "other hum detection settings";
    case Setting::cutoff:
        return "cutoff " + number(p.readBack) + "s, not " + number(p.sent) + "s";
    case Setting::threshold:
        return "threshold " + number(p.readBack) + ", not " + number(p.sent);
    case Setting::keys:
        return "other output keys";
    }
    // Reached only if the setting holds a value outside the enumerators listed. Having no default
    // in the switch lets a compiler warn when a new enumerator has no case.
    return {};
}

// The line after a coded text that says what happened; empty where the coded text says it all.
std::string detailText(const Problem& p) {
    using Happened = Problem::Happened;
    switch (p.happened) {
    case Happened::none:
        return {};
    case Happened::silentAfterVersion:
        return "The dongle answered with its version, then gave no answer to the status query.";
    case Happened::noAnswerInTime:
        return "The device gave no answer within the time-out; an answer that comes later is not taken.";
    case Happened::storeUnanswered:
        return "The device took every setting but did not answer the command to store them: it may not "
               "keep them once it is switched off.";
    case Happened::readBackUnanswered:
        return "The device did not answer when the settings were read back after storing them.";
    case Happened::readBackRefused:
        return "The device gave no usable answer when the settings were read back after storing them.";
    }
    return {};
}

// The text of the kind itself, without the line of what happened.
std::string codedText(const Problem& p);

} // namespace

// Joins the two layers with a blank line. When happened is none, detailText is empty and the coded
// text is returned alone, without trailing line breaks.
std::string ProblemText::english(const Problem& p) {
    const std::string coded = codedText(p);
    const std::string detail = detailText(p);
    return detail.empty() ? coded : coded + "\n\n" + detail;
}

namespace {

// Defines the function declared above english; both unnamed namespaces in this source are the same
// one, so the declaration and this definition match. The switch has no default, so a compiler can
// point out a new kind that still lacks a text.
std::string codedText(const Problem& p) {
    switch (p.kind) {
    case Kind::alreadyConnected:
    case Kind::noDongle:
    case Kind::notSerialDevice:
    case Kind::multipleDongles:
    case Kind::severalDongles:
    case Kind::portFailed:
    case Kind::unrecognizedResponse:
    case Kind::linkDown:
        return connectText(p);
    case Kind::readExchangeFailed:
        return "Invalid message received from server.\n\n(Error code: " + p.code + ")";
    case Kind::readTimeout:
        return "Response timeout (Error code: " + p.code + ")";
    case Kind::readInvalid:
        return "Invalid response from dongle (Error code: " + p.code + ")";
    case Kind::lostConnection:
        return ProblemText::lostConnection;
    case Kind::writeDisconnected:
        return "Disconnection during writing process. Your changes were not saved.\n\nError code: " + p.code;
    case Kind::writeRefused:
        return "Failed to write instruction to device.\n\nError code: " + p.code;
    case Kind::fileNotLoaded:
        // The reason line is optional here, while fileNotSaved and backupNotWritten below put the
        // file name and reason into their sentence in every case.
        return withReasonLine(ProblemText::fileNotLoaded, p);
    case Kind::fileNotParsed:
        return withReasonLine(ProblemText::fileNotParsed, p);
    case Kind::attributeMissing:
    case Kind::attributeInvalid:
        return attributeText(p, false);
    case Kind::numberOutOfRange:
        return rangeText(p, "a decimal number");
    case Kind::secondsOutOfRange:
        return rangeText(p, "a decimal number of seconds");
    case Kind::clarityReadingsNotStarted:
        return "The device did not start sending clarity readings.";
    case Kind::durationReadingsNotStarted:
        return "The device did not answer the hum duration query.";
    case Kind::keyNameUnknown:
    case Kind::numberMissing:
    case Kind::decimalComma:
        return textRefusal(p);
    case Kind::fileNotSaved:
        return "Could not write the settings file \"" + ProblemText::shownName(p.path) + "\": " + ProblemText::fileReason(p) + ".";
    case Kind::settingsNotKept:
        return "Failed to write instruction to device.\n\nError code: " + p.code +
               "\n\nThe device did not keep the new settings: it reads back " + readBackText(p) + ".";
    case Kind::backupNotWritten:
        return "The settings the device holds could not be backed up to \"" + ProblemText::shownName(p.path) +
               "\": " + ProblemText::fileReason(p) + ".";
    case Kind::programmingInterrupted:
        return "Interrupted; the device was not programmed.";
    }
    return {};
}

} // namespace

// A missing attribute goes straight to attributeText, so for this kind the log line has no
// paragraph from detailText. Every other kind is logged with the same words that english gives.
std::string ProblemText::logged(const Problem& p) {
    return p.kind == Kind::attributeMissing ? attributeText(p, true) : english(p);
}

std::string ProblemText::shellWord(const std::string& text) {
    // Starts false for an empty text, which must become '' in the shell; unquoted it would vanish
    // and the option before it would lose its argument.
    bool plain = !text.empty();
    for (const char c : text) {
        // The explicit test for the null character is needed because strchr also finds the
        // terminator of its search string and would accept it. Characters outside the list, such
        // as a space, a dollar sign or a non-ASCII byte, lead to quoting.
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          (c != '\0' && std::strchr("/._-+:=,@%", c) != nullptr);
        plain = plain && safe;
    }
    if (plain)
        return text;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes in a POSIX shell, so a quote in the text closes
    // the quoting, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ProblemText::limitText(float value) {
    char buffer[32];
    // Without a format or precision, to_chars writes the shortest digits that read back as the
    // same float, with a point in any locale: 0.1f gives 0.1 and 3.0f gives 3. The parameter must
    // stay a float, since widening it to double would bring back the extra digits. The shortest
    // form of a float fits easily in 32 characters, so the error code is not tested.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the string is built from the start and the end
    // pointer.
    return std::string(buffer, result.ptr);
}

std::string ProblemText::keyNames() {
    std::string names;
    // The separator goes before each name once the list has text, which leaves no comma at the
    // end; textRefusal relies on that when it adds its full stop.
    for (QuorvellaneModelTypes::OutputKey key : QuorvellaneModelTypes::keyDisplayOrder())
        names += (names.empty() ? "" : ", ") + QuorvellaneModelTypes::keyDisplayString(key);
    return names;
}

std::string ProblemText::shownName(const std::string& name) {
    std::string shown;
    for (size_t i = 0; i < name.size(); ++i) {
        // Plain char may be signed, and then a byte such as 0xC2 would be negative: it would fail
        // the comparison with 0xC2 and count as less than 0x20.
        const auto c = static_cast<unsigned char>(name[i]);
        // The control characters U+0080 to U+009F are two bytes in UTF-8, 0xC2 and then 0x80 to
        // 0x9F. Both bytes are tested together because the second one alone is also a normal part
        // of other characters, as in C3 89 for É. The size check keeps a 0xC2 at the end of the
        // name from reading past it.
        const bool c1Control = c == 0xC2 && i + 1 < name.size() &&
                               static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                               static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F) {
            shown += '?';
        } else if (c1Control) {
            shown += '?';
            // Skips the second byte, so the pair C2 85 becomes one question mark and no stray half
            // of a character is left.
            ++i;
        } else {
            shown += name[i];
        }
    }
    return shown;
}

// Expects an errno value. Unlike strerror, the words do not change with the locale, and they carry
// no full stop because the callers add it. The saving flag affects ENOENT alone: when reading, the
// file itself is missing, when writing, the folder meant to hold it.
std::string ProblemText::systemReason(int error, bool saving) {
    switch (error) {
    case ENOENT:
        return saving ? "No such folder" : "No such file";
    case EISDIR:
        return "Is a folder";
    case ENOTDIR:
        return "A part of the name is not a folder";
    case EACCES:
    case EPERM:
        return "Permission denied";
    case ENOSPC:
        return "No space left on device";
    case EDQUOT:
        return "Disk quota exceeded";
    case EROFS:
        return "Read-only file system";
    case ELOOP:
        return "Too many levels of symbolic links";
    case ENAMETOOLONG:
        return "File name too long";
    case EIO:
        return "Input/output error";
    case EFBIG:
        return "File too large";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case ENOMEM:
        return "Out of memory";
    case EINVAL:
        return "Invalid argument";
    default:
        // Keeps the number for an error without words of its own, so that it can still be looked
        // up.
        return "System error " + std::to_string(error);
    }
}

// The words come without a full stop so that each caller can finish its own sentence; for a syntax
// fault they are the record's detail, unchanged.
std::string ProblemText::fileReason(const Problem& p) {
    using Fault = Problem::FileFault;
    switch (p.fileFault) {
    case Fault::system:
        // The two kinds that write a file count as saving, so ENOENT reads "No such folder" for
        // them and "No such file" for the rest. A new kind that writes a file has to be added to
        // this test.
        return systemReason(p.error, p.kind == Kind::fileNotSaved || p.kind == Kind::backupNotWritten);
    case Fault::notRegular:
        return "Not a regular file";
    case Fault::tooLarge:
        return "Larger than 1 MiB, too large for a settings file";
    case Fault::syntax:
        return p.detail;
    case Fault::documentType:
        return "A settings file has no document type declaration";
    case Fault::notUtf8:
        return "Not valid UTF-8 text";
    case Fault::protectedLink:
        return "It is reached through a symbolic link that another user put into a shared folder, and such a "
               "link is not followed";
    case Fault::none:
        break;
    }
    // The answer when the record names no fault. fileReasonLine returns earlier in that case, so
    // among the texts built here it shows up for a settings file or backup that could not be
    // written.
    return "Unknown reason";
}
