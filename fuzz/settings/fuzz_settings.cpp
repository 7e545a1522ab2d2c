// Fuzz target for the settings-file reader: any bytes go through the whole load (parsing, the
// start-element handler, validation). Besides the sanitizers it checks what a load promises and
// stops at the first broken promise:
// - a failed load names one of the known texts and carries no values; a key refused names no key;
//   a number refused for having none has none, one refused for its decimal comma has one; a
//   number refused for its range really cannot be used (not finite, hexadecimal or outside its
//   range), and Sensitivity is named before Cutoff;
// - a successful load has both numbers finite, decimal and inside their ranges;
// - a successful load gives settings that the writer turns into a document which loads again,
//   to the same document (the file format is stable under save and load).
#include "DiagnosticLog.h"
#include "QuorvellaneXML.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QByteArray>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_settings: %s: %s\n", what, detail.c_str());
    std::abort();
}

bool isKnownError(const std::string& error) {
    static const char* const known[] = {
        "Missing output path",       "Missing output mode",     "Missing long enabled",
        "Missing short enabled",     "Missing long output key", "Missing short output key",
        "Missing direct output key", "Missing sensitivity",     "Missing cutoff",
        "Invalid output path",       "Invalid output mode",     "Invalid long enabled",
        "Invalid short enabled",     "Invalid long output key", "Invalid short output key",
        "Invalid direct output key", "Invalid sensitivity",     "Invalid cutoff",
    };
    for (const char* text : known)
        if (error == text)
            return true;
    return false;
}

using Types = QuorvellaneModelTypes;

bool hexadecimalForm(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    return text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0;
}

bool inRange(float value, float low, float high) {
    return value >= low && value <= high; // false for NaN
}

bool usable(float value, const std::string& text, float low, float high) {
    return inRange(value, low, high) && !hexadecimalForm(text);
}

// After white space, a number that strtof (in the process's C locale) reads.
bool startsWithNumber(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos)
        return false;
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    errno = 0;
    (void)std::strtof(begin, &end);
    return end != begin;
}

bool hasCommaBeforeDigit(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == ',' && text[i + 1] >= '0' && text[i + 1] <= '9')
            return true;
    return false;
}

// The text of a number attribute in a document that parses and holds every attribute.
std::string numberText(const QuorvellaneXML& reader, const std::string& attribute) {
    return attribute == "Sensitivity" ? reader.sensitivityText : reader.cutoffText;
}

// A refusal of a text that names nothing: the reader, run again, agrees.
void checkTextRefusal(const QByteArray& input, const Problem& problem, const std::string& error) {
    QuorvellaneXML reader;
    if (!QuorvellaneXMLLoader::parse(input, reader))
        fail("text refusal of an unparsable document", error);
    if (reader.valid() != (problem.kind == Problem::Kind::decimalComma))
        fail("text refusal disagrees with the reader's check", error);
    if (problem.kind == Problem::Kind::keyNameUnknown) {
        const bool named = problem.attribute == "LongOutputKey"    ? reader.longOutputKey.has_value()
                           : problem.attribute == "ShortOutputKey" ? reader.shortOutputKey.has_value()
                                                                   : reader.directOutputKey.has_value();
        if (named || error.find("Key names: Space, Enter, ") == std::string::npos)
            fail("key refused that names a key, or without the key names", error);
    } else if (problem.kind == Problem::Kind::numberMissing) {
        if (startsWithNumber(numberText(reader, problem.attribute)))
            fail("number refused as missing that is there", error);
    } else {
        const std::string text = numberText(reader, problem.attribute);
        if (!startsWithNumber(text) || !hasCommaBeforeDigit(text) ||
            problem.detail.find(',') != std::string::npos)
            fail("decimal comma refused where there is none, or kept in the number with a point", error);
    }
}

// A failed load that was not refused for a syntax error or a missing value: the refusal must be
// the one for the first number that cannot be used.
void checkRangeRefusal(const QByteArray& input, const std::string& error) {
    QuorvellaneXML reader;
    if (!QuorvellaneXMLLoader::parse(input, reader) || !reader.valid())
        fail("range refusal of an unparsable or incomplete document", error);
    const bool sensitivityUsable =
        usable(*reader.sensitivity, reader.sensitivityText, Types::minClarity, Types::maxClarity);
    const bool cutoffUsable = usable(*reader.cutoff, reader.cutoffText, Types::minCutoff, Types::maxCutoff);
    if (!sensitivityUsable) {
        if (error != QuorvellaneXMLLoader::sensitivityRangeError(reader.sensitivityText))
            fail("unusable sensitivity refused with another text", error);
    } else if (!cutoffUsable) {
        if (error != QuorvellaneXMLLoader::cutoffRangeError(reader.cutoffText))
            fail("unusable cutoff refused with another text", error);
    } else {
        fail("usable numbers refused", error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        DiagnosticLog::setSink(DiagnosticLog::discard());
        return true;
    }();
    (void)quiet;

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QuorvellaneXMLLoadResult result = QuorvellaneXMLLoader::loadFromBytes(input);
    if (!result.ok) {
        if (!result.problem)
            fail("failed load without a problem", "");
        const Problem::Kind kind = result.problem->kind;
        if (kind == Problem::Kind::fileNotParsed) {
            QuorvellaneXML reader;
            if (QuorvellaneXMLLoader::parse(input, reader) ||
                result.error() != QuorvellaneXMLLoader::parseError)
                fail("parse refusal of a document that parses, or with a file's line", result.error());
        } else if (kind == Problem::Kind::keyNameUnknown || kind == Problem::Kind::numberMissing ||
                   kind == Problem::Kind::decimalComma) {
            checkTextRefusal(input, *result.problem, result.error());
        } else if (!isKnownError(result.error())) {
            checkRangeRefusal(input, result.error());
        }
        if (!(result.settings == QuorvellaneSettings{}))
            fail("failed load carries values", result.error());
        return 0;
    }
    if (!result.error().empty())
        fail("successful load with an error", result.error());
    if (!inRange(result.settings.clarity, Types::minClarity, Types::maxClarity))
        fail("loaded sensitivity outside its range", std::to_string(result.settings.clarity));
    if (!inRange(result.settings.cutoff, Types::minCutoff, Types::maxCutoff))
        fail("loaded cutoff outside its range", std::to_string(result.settings.cutoff));
    {
        QuorvellaneXML reader;
        if (!QuorvellaneXMLLoader::parse(input, reader) || !reader.valid())
            fail("loaded document does not parse again", "");
        if (hexadecimalForm(reader.sensitivityText) || hexadecimalForm(reader.cutoffText))
            fail("hexadecimal number loaded", reader.sensitivityText + " / " + reader.cutoffText);
    }

    const QByteArray saved = QuorvellaneXMLWriter::documentText(result.settings);
    const QuorvellaneXMLLoadResult again = QuorvellaneXMLLoader::loadFromBytes(saved);
    if (!again.ok)
        fail("saved settings do not load", again.error() + " in " + saved.toStdString());
    const QByteArray savedAgain = QuorvellaneXMLWriter::documentText(again.settings);
    if (savedAgain != saved)
        fail("save and load changed the document", saved.toStdString() + " -> " + savedAgain.toStdString());
    return 0;
}
