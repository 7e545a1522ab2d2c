#include "QuorvellaneXMLWriter.h"

#include "DiagnosticLog.h"
#include "SettingsTextConversion.h"

#include <QSaveFile>
#include <QXmlStreamWriter>
#include <unistd.h>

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
    writer.writeEmptyElement(QStringLiteral("VibrationSwitch"));
    writer.writeAttribute(QStringLiteral("OutputPath"), pathName(settings.outputPath));
    writer.writeAttribute(QStringLiteral("OutputMode"), modeName(settings.outputMode));
    writer.writeAttribute(QStringLiteral("LongOutputEnabled"), truthText(settings.longEnabled));
    writer.writeAttribute(QStringLiteral("ShortOutputEnabled"), truthText(settings.shortEnabled));
    writer.writeAttribute(QStringLiteral("LongOutputKey"), keyText(settings.outputKeys.longKey));
    writer.writeAttribute(QStringLiteral("ShortOutputKey"), keyText(settings.outputKeys.shortKey));
    writer.writeAttribute(QStringLiteral("DirectOutputKey"), keyText(settings.outputKeys.directKey));
    writer.writeAttribute(QStringLiteral("Sensitivity"), numberText(settings.clarity));
    writer.writeAttribute(QStringLiteral("Cutoff"), numberText(settings.cutoff));
    writer.writeEndDocument();
    return text;
}

bool QuorvellaneXMLWriter::write(const QString& filename, const QuorvellaneSettings& settings) {
    const QByteArray text = documentText(settings);
    DiagnosticLog::line("XML Document:");
    DiagnosticLog::line(QByteArrayView(text).trimmed().toByteArray().toStdString());

    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit; without a commit the temporary file is removed and the target kept. Unbuffered,
    // because a buffered QSaveFile reports a short write (a full disk, a file size limit) as
    // success and would then commit a cut-off file; the data is synced before the rename so that
    // a crash cannot leave an empty file in place of the old one.
    QSaveFile file(filename);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.write(text) == text.size() && ::fsync(file.handle()) == 0 && file.commit();
    if (!written) {
        DiagnosticLog::line("Write failed. Boo.");
        return false;
    }
    return true;
}
