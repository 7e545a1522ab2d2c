#include "ProblemText.h"

#include "SettingsAttributes.h"

#include <charconv>

namespace {

using Kind = Problem::Kind;
using Fate = Problem::Node::Fate;

// How the texts of the settings file name each attribute when it is missing or names no value.
struct AttributeWords {
    const char* attribute;
    const char* missing;
    const char* missingLogged;
    const char* invalid;
};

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

const AttributeWords* wordsFor(const std::string& attribute) {
    for (const AttributeWords& words : attributeWords)
        if (attribute == words.attribute)
            return &words;
    return nullptr;
}

std::string attributeText(const Problem& p, bool logged) {
    const AttributeWords* words = wordsFor(p.attribute);
    if (p.kind == Kind::attributeInvalid)
        return words ? words->invalid : "Invalid " + p.attribute;
    if (!words)
        return "Missing " + p.attribute;
    return logged ? words->missingLogged : words->missing;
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
    case Fate::noFolder:
        return "There is no folder " + node.path + ". Check the name given with --dev-dir.";
    default:
        return {};
    }
}

// The fixed text, or instead the lines of what was named and is not there; then after a blank
// line one line per node that could not be opened or stayed silent.
std::string noDongleText(const Problem& p) {
    std::string named;
    std::string reasons;
    for (const Problem::Node& node : p.nodes) {
        std::string line;
        if (node.fate == Fate::busy)
            line = node.path +
                   " is in use by another program. If it is the dongle, close that program and try again.";
        else if (node.fate == Fate::permissionDenied)
            line = "Permission to open " + node.path +
                   " was denied. Add your user to the group that owns it (usually dialout) and log in again.";
        else if (node.fate == Fate::silent)
            line = node.path + " was asked for its version but stayed silent.";
        if (const std::string instead = namedPathLine(node); !instead.empty())
            named += (named.empty() ? "" : "\n") + instead;
        if (line.empty())
            continue;
        reasons += reasons.empty() ? "" : "\n";
        reasons += line;
    }
    std::string text =
        named.empty() ? "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port." : named;
    if (!reasons.empty())
        text += "\n\n" + reasons;
    return text;
}

// The dongles, one a line, and how to name the one meant.
std::string severalDonglesText(const Problem& p) {
    std::string text = "Several dongles were found:";
    for (const std::string& path : p.paths)
        text += "\n  " + path;
    const std::string first = p.paths.empty() ? std::string() : p.paths.front();
    return text + "\nName the one to use with --port, for example --port " + first + ".";
}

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
    default:
        return {};
    }
}

} // namespace

std::string ProblemText::english(const Problem& p) {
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
        return lostConnection;
    case Kind::writeDisconnected:
        return "Disconnection during writing process. Your changes were not saved.\n\nError code: " + p.code;
    case Kind::writeRefused:
        return "Failed to write instruction to device.\n\nError code: " + p.code;
    case Kind::fileNotLoaded:
        return fileNotLoaded;
    case Kind::fileNotParsed:
        return fileNotParsed;
    case Kind::attributeMissing:
    case Kind::attributeInvalid:
        return attributeText(p, false);
    case Kind::numberOutOfRange:
        return rangeText(p, "a decimal number");
    case Kind::secondsOutOfRange:
        return rangeText(p, "a decimal number of seconds");
    }
    return {};
}

std::string ProblemText::logged(const Problem& p) {
    return p.kind == Kind::attributeMissing ? attributeText(p, true) : english(p);
}

std::string ProblemText::limitText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
