#include "QuorvellaneXMLWriter.h"

#include "AtomicFileReplace.h"
#include "DiagnosticLog.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <string_view>

namespace {

QString truthText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString keyText(QuorvellaneModelTypes::OutputKey key) {
    return QString::fromStdString(QuorvellaneModelTypes::keyDisplayString(key));
}

QString numberText(float value) {
    return QString::fromStdString(SettingsTextConversion::formatNumber(value));
}

} // namespace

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
    writer.writeAttribute(QLatin1String(SettingsAttributes::outputPath), pathName(settings.outputPath));
    writer.writeAttribute(QLatin1String(SettingsAttributes::outputMode), modeName(settings.outputMode));
    writer.writeAttribute(QLatin1String(SettingsAttributes::longOutputEnabled),
                          truthText(settings.longEnabled));
    writer.writeAttribute(QLatin1String(SettingsAttributes::shortOutputEnabled),
                          truthText(settings.shortEnabled));
    writer.writeAttribute(QLatin1String(SettingsAttributes::longOutputKey),
                          keyText(settings.outputKeys.longKey));
    writer.writeAttribute(QLatin1String(SettingsAttributes::shortOutputKey),
                          keyText(settings.outputKeys.shortKey));
    writer.writeAttribute(QLatin1String(SettingsAttributes::directOutputKey),
                          keyText(settings.outputKeys.directKey));
    writer.writeAttribute(QLatin1String(SettingsAttributes::sensitivity), numberText(settings.clarity));
    writer.writeAttribute(QLatin1String(SettingsAttributes::cutoff), numberText(settings.cutoff));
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
    return write(std::string(path ? path : ""), settings);
}
