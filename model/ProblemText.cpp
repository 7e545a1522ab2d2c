#include "ProblemText.h"

#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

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

// The fixed text, then after a blank line one line per node that could not be opened.
std::string noDongleText(const Problem& p) {
    std::string reasons;
    for (const Problem::Node& node : p.nodes) {
        std::string line;
        if (node.fate == Fate::busy)
            line = node.path +
                   " is in use by another program. If it is the dongle, close that program and try again.";
        else if (node.fate == Fate::permissionDenied)
            line = "Permission to open " + node.path +
                   " was denied. Add your user to the group that owns it (usually dialout) and log in again.";
        else
            continue;
        reasons += reasons.empty() ? "" : "\n";
        reasons += line;
    }
    std::string text =
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";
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
    return {};
}

// The line after a coded text that says what happened; empty where the coded text says it all.
std::string detailText(const Problem& p) {
    using Detail = Problem::Detail;
    switch (p.detail) {
    case Detail::none:
        return {};
    case Detail::silentAfterVersion:
        return "The dongle answered with its version, then gave no answer to the status query.";
    case Detail::noAnswerInTime:
        return "The device gave no answer within the time-out; an answer that comes later is not taken.";
    case Detail::storeUnanswered:
        return "The device took every setting but did not answer the command to store them: it may not "
               "keep them once it is switched off.";
    case Detail::readBackUnanswered:
        return "The device did not answer when the settings were read back after storing them.";
    case Detail::readBackRefused:
        return "The device gave no usable answer when the settings were read back after storing them.";
    }
    return {};
}

// The text of the kind itself, without the line of what happened.
std::string codedText(const Problem& p);

} // namespace

std::string ProblemText::english(const Problem& p) {
    const std::string coded = codedText(p);
    const std::string detail = detailText(p);
    return detail.empty() ? coded : coded + "\n\n" + detail;
}

namespace {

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
        return ProblemText::fileNotLoaded;
    case Kind::fileNotParsed:
        return ProblemText::fileNotParsed;
    case Kind::attributeMissing:
    case Kind::attributeInvalid:
        return attributeText(p, false);
    case Kind::numberOutOfRange:
        return rangeText(p, "a decimal number");
    case Kind::secondsOutOfRange:
        return rangeText(p, "a decimal number of seconds");
    case Kind::settingsNotKept:
        return "Failed to write instruction to device.\n\nError code: " + p.code +
               "\n\nThe device did not keep the new settings: it reads back " + readBackText(p) + ".";
    }
    return {};
}

} // namespace

std::string ProblemText::logged(const Problem& p) {
    return p.kind == Kind::attributeMissing ? attributeText(p, true) : english(p);
}

std::string ProblemText::limitText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
