#include "QuorvellaneXMLLoader.h"

#include "QuorvellaneXML.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor when the read is over, whichever way it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

} // namespace

std::optional<QByteArray> QuorvellaneXMLLoader::readContents(const QString& filename) {
    const QByteArray path = QFile::encodeName(filename);
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The type is
    // checked on the open descriptor, so the file cannot be swapped after the check.
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxFileSize)
        return std::nullopt;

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
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxFileSize)
        return std::nullopt;
    contents.truncate(filled);
    return contents;
}

bool QuorvellaneXMLLoader::parse(const QByteArray& contents, QuorvellaneXML& reader) {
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
    if (xml.hasError())
        return false;
    return !isBrokenUtf8(contents, declaredEncoding);
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::loadFromBytes(const QByteArray& contents) {
    QuorvellaneXMLLoadResult result;
    QuorvellaneXML reader;
    if (!parse(contents, reader)) {
        result.error = parseError;
        return result;
    }
    if (!reader.valid()) {
        result.error = reader.lastError();
        return result;
    }
    result.settings.outputPath = *reader.outputPath;
    result.settings.outputMode = *reader.outputMode;
    result.settings.longEnabled = *reader.longEnabled;
    result.settings.shortEnabled = *reader.shortEnabled;
    result.settings.outputKeys.longKey = *reader.longOutputKey;
    result.settings.outputKeys.shortKey = *reader.shortOutputKey;
    result.settings.outputKeys.directKey = *reader.directOutputKey;
    result.settings.clarity = *reader.sensitivity;
    result.settings.cutoff = *reader.cutoff;
    result.ok = true;
    return result;
}

QuorvellaneXMLLoadResult QuorvellaneXMLLoader::load(const QString& filename) {
    const std::optional<QByteArray> contents = readContents(filename);
    if (!contents) {
        QuorvellaneXMLLoadResult result;
        result.error = loadError;
        return result;
    }
    return loadFromBytes(*contents);
}
