/*
 * Builds the whole XML document in memory, logs it and hands it to AtomicFileReplace. Attribute
 * names, texts and order come from the same table rows that the reader uses, which keeps both
 * directions in step. The overloads for other kinds of name convert it to bytes and end in the
 * std::string one.
 */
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

bool QuorvellaneXMLWriter::write(const std::string& path, const QuorvellaneSettings& settings) {
    const QByteArray text = documentText(settings);
    DiagnosticLog::line("XML Document:");
    DiagnosticLog::line(QByteArrayView(text).trimmed().toByteArray().toStdString());

    if (!AtomicFileReplace::replace(path,
                                    std::string_view(text.constData(), static_cast<size_t>(text.size())))) {
        DiagnosticLog::line("Write failed. Boo.");
        return false;
    }
    return true;
}

bool QuorvellaneXMLWriter::write(const QString& filename, const QuorvellaneSettings& settings) {
    return write(QFile::encodeName(filename).toStdString(), settings);
}

bool QuorvellaneXMLWriter::write(const char* path, const QuorvellaneSettings& settings) {
    // A null path becomes an empty name, which replace refuses: the document is still logged, then
    // the result is false.
    return write(std::string(path ? path : ""), settings);
}
