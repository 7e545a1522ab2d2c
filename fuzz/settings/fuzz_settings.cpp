// Fuzz target for the settings-file reader: any bytes go through the whole load (parsing, the
// start-element handler, validation). Besides the sanitizers it checks what a load promises and
// stops at the first broken promise:
// - a failed load names one of the known texts and carries no values; a refused number is one
//   that really cannot be used (not finite, hexadecimal or outside its range), and Sensitivity is
//   named before Cutoff;
// - a successful load has both numbers finite, decimal and inside their ranges;
// - a successful load gives settings that the writer turns into a document which loads again,
//   to the same document (the file format is stable under save and load).
#include "DiagnosticLog.h"
#include "QuorvellaneXML.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QByteArray>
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
        QuorvellaneXMLLoader::parseError,
        "Missing output path",
        "Missing output mode",
        "Missing long enabled",
        "Missing short enabled",
        "Missing long output key",
        "Missing short output key",
        "Missing direct output key",
        "Missing sensitivity",
        "Missing cutoff",
        "Invalid output path",
        "Invalid output mode",
        "Invalid long enabled",
        "Invalid short enabled",
        "Invalid long output key",
        "Invalid short output key",
        "Invalid direct output key",
        "Invalid sensitivity",
        "Invalid cutoff",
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
        if (!isKnownError(result.error()))
            checkRangeRefusal(input, result.error());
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
