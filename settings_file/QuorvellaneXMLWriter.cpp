#include "QuorvellaneXMLWriter.h"

#include "AtomicFileReplace.h"
#include "DiagnosticLog.h"
#include "SettingsAttributeTable.h"
#include "SettingsAttributes.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <string_view>

// Reading matches a text against these same name() strings, so changing one makes files that
// already hold the old spelling fail to load.
QString QuorvellaneXMLWriter::pathName(QuorvellaneModelTypes::OutputPath path) {
    return QString::fromLatin1(QuorvellaneModelTypes::name(path));
}

QString QuorvellaneXMLWriter::modeName(QuorvellaneModelTypes::OutputMode mode) {
    return QString::fromLatin1(QuorvellaneModelTypes::name(mode));
}

QByteArray QuorvellaneXMLWriter::documentText(const QuorvellaneSettings& settings) {
    QByteArray text;
    QXmlStreamWriter writer(&text); // UTF-8, no indentation
    writer.writeStartDocument();
    writer.writeEmptyElement(QLatin1String(SettingsAttributes::rootElement));
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes())
        writer.writeAttribute(QLatin1String(attribute.name), attribute.text(settings));
    writer.writeEndDocument();
    return text;
}

Problem QuorvellaneXMLWriter::notSaved(const std::string& path, const AtomicFileReplace::Outcome& outcome) {
    Problem::FileFault fault = Problem::FileFault::none;
    switch (outcome.fault) {
    case AtomicFileReplace::Fault::none:
        break;
    case AtomicFileReplace::Fault::system:
        fault = Problem::FileFault::system;
        break;
    case AtomicFileReplace::Fault::notRegular:
        fault = Problem::FileFault::notRegular;
        break;
    case AtomicFileReplace::Fault::protectedLink:
        fault = Problem::FileFault::protectedLink;
        break;
    }
    return Problem{.kind = Problem::Kind::fileNotSaved,
                   .path = path,
                   .fileFault = fault,
                   .error = outcome.fault == AtomicFileReplace::Fault::system ? outcome.error : 0};
}

std::optional<Problem> QuorvellaneXMLWriter::save(const std::string& path,
                                                  const QuorvellaneSettings& settings,
                                                  AtomicFileReplace::SystemCalls& calls) {
    const QByteArray text = documentText(settings);
    DiagnosticLog::line("XML Document:");
    DiagnosticLog::line(QByteArrayView(text).trimmed().toByteArray().toStdString());

    const AtomicFileReplace::Outcome outcome = AtomicFileReplace::replace(
        path, std::string_view(text.constData(), static_cast<size_t>(text.size())), calls);
    if (outcome.ok())
        return std::nullopt;
    DiagnosticLog::line("Write failed. Boo.");
    return notSaved(path, outcome);
}

bool QuorvellaneXMLWriter::write(const std::string& path, const QuorvellaneSettings& settings) {
    return !save(path, settings).has_value();
}

bool QuorvellaneXMLWriter::write(const QString& filename, const QuorvellaneSettings& settings) {
    return write(QFile::encodeName(filename).toStdString(), settings);
}

bool QuorvellaneXMLWriter::write(const char* path, const QuorvellaneSettings& settings) {
    // A null path becomes an empty name, which replace refuses: the document is still logged, then
    // the result is false.
    return write(std::string(path ? path : ""), settings);
}
