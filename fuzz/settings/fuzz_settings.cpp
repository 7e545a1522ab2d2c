// Fuzz target for the settings-file reader: any bytes go through the whole load (parsing, the
// start-element handler, validation). Besides the sanitizers it checks what a load promises and
// stops at the first broken promise:
// - a failed load names one of the known texts and carries no values;
// - a successful load gives settings that the writer turns into a document which loads again,
//   to the same document (the file format is stable under save and load).
#include "DiagnosticLog.h"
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
    };
    for (const char* text : known)
        if (error == text)
            return true;
    return false;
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
        if (!isKnownError(result.error))
            fail("unknown error text", result.error);
        if (!(result.settings == QuorvellaneSettings{}))
            fail("failed load carries values", result.error);
        return 0;
    }
    if (!result.error.empty())
        fail("successful load with an error", result.error);

    const QByteArray saved = QuorvellaneXMLWriter::documentText(result.settings);
    const QuorvellaneXMLLoadResult again = QuorvellaneXMLLoader::loadFromBytes(saved);
    if (!again.ok)
        fail("saved settings do not load", again.error + " in " + saved.toStdString());
    const QByteArray savedAgain = QuorvellaneXMLWriter::documentText(again.settings);
    if (savedAgain != saved)
        fail("save and load changed the document", saved.toStdString() + " -> " + savedAgain.toStdString());
    return 0;
}
