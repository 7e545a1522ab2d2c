#pragma once

#include "QuorvellaneSettings.h"

#include <QByteArray>
#include <QString>

// Writes a settings file: one empty root element `VibrationSwitch` with the nine attributes,
// UTF-8, replacing the target atomically.
class QuorvellaneXMLWriter {
public:
    // Logs "XML Document:" and the document, then writes it through a temporary file that
    // replaces the target only once it is complete, so a failed write leaves an existing file as
    // it was. False, after "Write failed. Boo.", when the file could not be written.
    static bool write(const QString& filename, const QuorvellaneSettings& settings);

    // The document as written: an XML declaration and the root element on one line, ended by
    // a line feed (which the log leaves out).
    static QByteArray documentText(const QuorvellaneSettings& settings);

    static QString pathName(QuorvellaneModelTypes::OutputPath path);
    static QString modeName(QuorvellaneModelTypes::OutputMode mode);
};
