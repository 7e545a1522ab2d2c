#pragma once

#include "Problem.h"
#include "ProblemText.h"
#include "QuorvellaneSettings.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>

class QuorvellaneXML;

// The outcome of one load: on success the nine values, on failure why. A failed load carries the
// default settings, which nobody is meant to apply.
struct QuorvellaneXMLLoadResult {
    bool ok = false;
    QuorvellaneSettings settings;
    std::optional<Problem> problem;
    // The English of the problem (ProblemText); empty after a success.
    std::string error() const { return problem ? ProblemText::english(*problem) : std::string(); }
};

// Reads and checks a settings file; it changes nothing itself. The switch applies the settings
// of a successful result and shows the error of a failed one.
class QuorvellaneXMLLoader {
public:
    // A settings file is a few hundred bytes; anything past this is refused before it is parsed.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    // The English of the problems fileNotLoaded and fileNotParsed.
    static constexpr const char* loadError = ProblemText::fileNotLoaded;
    static constexpr const char* parseError = ProblemText::fileNotParsed;

    // Reads the file whole (a regular file of at most maxFileSize bytes, else fileNotLoaded), then
    // goes on as loadFromBytes. `path` is the file name as the bytes the file system stores (any
    // bytes but NUL, not necessarily UTF-8). A problem of fileNotLoaded or fileNotParsed names the
    // file (`path`) and says why (`fileFault`: the system's error, no regular file, too large; where
    // the parser stopped and what it said).
    static QuorvellaneXMLLoadResult load(const std::string& path);
    // The same for a name from a file dialog, turned into bytes with QFile::encodeName.
    static QuorvellaneXMLLoadResult load(const QString& filename);
    // The same for a terminated byte string (so that a literal name picks neither of the others).
    static QuorvellaneXMLLoadResult load(const char* path);

    // Parses a document: fileNotParsed when it is not well-formed XML or has a document type
    // declaration, the reader's problem when a value is missing or its text names none (a key
    // name that is not one of the keys: keyNameUnknown; a number that is not there:
    // numberMissing). Then the two numbers are checked, Sensitivity first: one written with a
    // decimal comma fails with decimalCommaProblem; one that is not finite, is written in
    // hexadecimal, or lies outside the model's range (minClarity..maxClarity,
    // minCutoff..maxCutoff) with sensitivityRangeProblem or cutoffRangeProblem.
    static QuorvellaneXMLLoadResult loadFromBytes(const QByteArray& contents);

    // Hands every element start of the document to the reader. False when the document is not
    // well-formed, is empty, or declares a document type; then `why`, when given, gets the fault
    // (syntax, documentType, notUtf8) and for the first two where the parser stopped (`line`,
    // `column`) and, for syntax, what it said (`detail`).
    static bool parse(const QByteArray& contents, QuorvellaneXML& reader, Problem* why = nullptr);

    // The file's contents, or none when it is not a regular file, cannot be read, or is larger
    // than maxFileSize (also when it grows past that while being read); then `why`, when given,
    // gets the fault (system with the error number, notRegular, tooLarge). `path` as for load.
    static std::optional<QByteArray> readContents(const std::string& path, Problem* why = nullptr);
    static std::optional<QByteArray> readContents(const QString& filename, Problem* why = nullptr);
    static std::optional<QByteArray> readContents(const char* path, Problem* why = nullptr);

    // The refusal of a Sensitivity or Cutoff attribute whose number cannot be used: the range and
    // the file's text as a message quotes it (shortened, with unprintable characters shown as '?').
    static Problem sensitivityRangeProblem(const std::string& fileText);
    static Problem cutoffRangeProblem(const std::string& fileText);
    // The refusal of a number written with a decimal comma; `withPoint` is the same number as the
    // file has to write it, empty where there is none to suggest ("1.50,5").
    static Problem decimalCommaProblem(const char* attribute, const std::string& fileText,
                                       const std::string& withPoint);
    // The file's text as a message quotes it: at most 24 characters (then "..."), each one that is
    // not printable as '?'.
    static std::string quotedText(const std::string& fileText);
    // Their English.
    static std::string sensitivityRangeError(const std::string& fileText);
    static std::string cutoffRangeError(const std::string& fileText);
};
