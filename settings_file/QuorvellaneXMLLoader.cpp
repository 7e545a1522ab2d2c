#include "QuorvellaneXMLLoader.h"

#include "DiagnosticLog.h"
#include "QuorvellaneXML.h"
#include "SettingsAttributeTable.h"
#include "SettingsAttributes.h"
#include "UniqueDescriptor.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream reader finds bad bytes anywhere but at the very end: a multi-byte sequence cut
// off there stays in its decoder unseen. A document read as UTF-8 is therefore checked whole.
bool isBrokenUtf8(const QByteArray& contents, const QString& declaredEncoding) {
    const auto byteOrderMark = QStringConverter::encodingForData(contents, u'<');
    if (byteOrderMark && *byteOrderMark != QStringConverter::Utf8)
        return false;
    if (!declaredEncoding.isEmpty()) {
        const auto declared = QStringConverter::encodingForName(declaredEncoding.toLatin1().constData());
        if (!declared || *declared != QStringConverter::Utf8)
            return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(contents);
    return decoder.hasError();
}

using Types = QuorvellaneModelTypes;

Problem rangeProblem(Problem::Kind kind, const char* attribute, float low, float high,
                     const std::string& fileText) {
    return Problem{.kind = kind,
                   .attribute = attribute,
                   .fileText = QuorvellaneXMLLoader::quotedText(fileText),
                   .low = low,
                   .high = high};
}

QuorvellaneXMLLoadResult failed(Problem problem) {
    QuorvellaneXMLLoadResult result;
    result.problem = std::move(problem);
    return result;
}

void tell(Problem* why, Problem::FileFault fault, int error = 0) {
    if (why) {
        why->fileFault = fault;
        why->error = error;
    }
}

} // namespace

// Short enough for one line, and nothing in it that a terminal or an alert would take for a
// control.
std::string QuorvellaneXMLLoader::quotedText(const std::string& fileText) {
    constexpr qsizetype maxShown = 24;
    const QList<uint> codePoints = QString::fromStdString(fileText).toUcs4();
    QString shown;
    for (qsizetype i = 0; i < codePoints.size() && i < maxShown; ++i) {
        const char32_t c = codePoints[i];
        if (QChar::isPrint(c))
            shown += QString::fromUcs4(&c, 1);
        else
            shown += u'?';
    }
    if (codePoints.size() > maxShown)
        shown += QStringLiteral("...");
    return shown.toStdString();
}

Problem QuorvellaneXMLLoader::decimalCommaProblem(const char* attribute, const std::string& fileText,
                                                  const std::string& withPoint) {
    return Problem{.kind = Problem::Kind::decimalComma,
                   .attribute = attribute,
                   .fileText = quotedText(fileText),
                   .detail = quotedText(withPoint)};
}

Problem QuorvellaneXMLLoader::sensitivityRangeProblem(const std::string& fileText) {
    return rangeProblem(Problem::Kind::numberOutOfRange, SettingsAttributes::sensitivity, Types::minClarity,
                        Types::maxClarity, fileText);
}

Problem QuorvellaneXMLLoader::cutoffRangeProblem(const std::string& fileText) {
    return rangeProblem(Problem::Kind::secondsOutOfRange, SettingsAttributes::cutoff, Types::minCutoff,
                        Types::maxCutoff, fileText);
}

std::string QuorvellaneXMLLoader::sensitivityRangeError(const std::string& fileText) {
    return ProblemText::english(sensitivityRangeProblem(fileText));
}

std::string QuorvellaneXMLLoader::cutoffRangeError(const std::string& fileText) {
    return ProblemText::english(cutoffRangeProblem(fileText));
}

std::optional<QByteArray> QuorvellaneXMLLoader::readContents(const QString& filename, Problem* why) {
    return readContents(QFile::encodeName(filename).toStdString(), why);
}

std::optional<QByteArray> QuorvellaneXMLLoader::readContents(const char* path, Problem* why) {
    return readContents(std::string(path ? path : ""), why);
}

std::optional<QByteArray> QuorvellaneXMLLoader::readContents(const std::string& path, Problem* why) {
    using Fault = Problem::FileFault;
    // A NUL would end the name early and so name another file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        tell(why, Fault::system, path.empty() ? ENOENT : EINVAL);
        return std::nullopt;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The type is
    // checked on the open descriptor, so the file cannot be swapped after the check.
    UniqueDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        tell(why, Fault::system, errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        tell(why, Fault::system, errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        tell(why, Fault::system, EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > maxFileSize) {
        tell(why, S_ISREG(info.st_mode) ? Fault::tooLarge : Fault::notRegular);
        return std::nullopt;
    }

    // Read at most one byte more than allowed, so a file that grew since fstat is noticed
    // without reading all of it.
    QByteArray contents;
    contents.resize(static_cast<qsizetype>(maxFileSize) + 1);
    qsizetype filled = 0;
    while (filled < contents.size()) {
        const ssize_t n =
            ::read(fd.get(), contents.data() + filled, static_cast<size_t>(contents.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            tell(why, Fault::system, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxFileSize) {
        tell(why, Fault::tooLarge);
        return std::nullopt;
    }
    contents.truncate(filled);
    return contents;
}

bool QuorvellaneXMLLoader::parse(const QByteArray& contents, QuorvellaneXML& reader, Problem* why) {
    QXmlStreamReader xml(contents);
    // Names are taken as written, prefix and all: only an element named exactly
    // "VibrationSwitch" counts, and an undeclared prefix is no error.
    xml.setNamespaceProcessing(false);
    QString declaredEncoding; // the reader forgets it at the end of the document
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            declaredEncoding = xml.documentEncoding().toString();
            break;
        case QXmlStreamReader::DTD:
            // A settings file never needs a document type. Refusing it shuts out entity
            // expansion (a few hundred bytes can unfold to gigabytes) and attribute defaults
            // that would supply values the file does not hold.
            if (why) {
                tell(why, Problem::FileFault::documentType);
                why->line = xml.lineNumber();
                why->column = xml.columnNumber();
            }
            return false;
        case QXmlStreamReader::StartElement:
            reader.didStartElement(xml.qualifiedName().toString(), xml.attributes());
            break;
        default:
            break;
        }
    }
    // Every error counts, also a premature end: the whole document is at hand, so an empty or
    // truncated one is not well-formed.
    if (xml.hasError()) {
        if (why) {
            tell(why, Problem::FileFault::syntax);
            why->line = xml.lineNumber();
            why->column = xml.columnNumber();
            why->detail = ProblemText::shownName(xml.errorString().toStdString());
        }
        return false;
    }
    if (isBrokenUtf8(contents, declaredEncoding)) {
        tell(why, Problem::FileFault::notUtf8);
        return false;
    }
    return true;
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::loadFromBytes(const QByteArray& contents) {
    QuorvellaneXML reader;
    Problem notParsed{.kind = Problem::Kind::fileNotParsed};
    if (!parse(contents, reader, &notParsed))
        return failed(std::move(notParsed));
    if (!reader.valid())
        return failed(*reader.lastProblem());
    // A refusal leaves the settings as they are, so a failed load carries none of the values.
    const std::span<const SettingsAttribute> attributes = SettingsAttributeTable::attributes();
    for (const SettingsAttribute& attribute : attributes) {
        if (std::optional<Problem> refusal = attribute.refusal(reader)) {
            DiagnosticLog::line(ProblemText::logged(*refusal));
            return failed(std::move(*refusal));
        }
    }
    QuorvellaneXMLLoadResult result;
    for (const SettingsAttribute& attribute : attributes)
        attribute.store(reader, result.settings);
    result.ok = true;
    return result;
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::load(const QString& filename) {
    return load(QFile::encodeName(filename).toStdString());
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::load(const char* path) {
    return load(std::string(path ? path : ""));
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::load(const std::string& path) {
    Problem notLoaded{.kind = Problem::Kind::fileNotLoaded, .path = path};
    const std::optional<QByteArray> contents = readContents(path, &notLoaded);
    if (!contents)
        return failed(std::move(notLoaded));
    QuorvellaneXMLLoadResult result = loadFromBytes(*contents);
    // Where the document is at fault, the file is named with the place.
    if (result.problem && result.problem->kind == Problem::Kind::fileNotParsed)
        result.problem->path = path;
    return result;
}
