// Saving the settings to a file and loading them back.
#include "QuorvellaneSwitch.h"

#include "QuorvellaneSettings.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QFile>

bool QuorvellaneSwitch::writeXML(const QString& filename) {
    return writeXML(QFile::encodeName(filename).toStdString());
}

bool QuorvellaneSwitch::loadXML(const QString& filename) {
    return loadXML(QFile::encodeName(filename).toStdString());
}

bool QuorvellaneSwitch::writeXML(const std::string& path) {
    QuorvellaneSettings settings;
    settings.outputPath = _outputPath;
    settings.outputMode = _outputMode;
    settings.longEnabled = _longEnabled;
    settings.shortEnabled = _shortEnabled;
    settings.outputKeys = _outputKeys;
    settings.clarity = _clarity;
    settings.cutoff = _cutoff;
    return QuorvellaneXMLWriter::write(path, settings);
}

bool QuorvellaneSwitch::loadXML(const std::string& path) {
    assertGuiThread();
    setLastError(std::nullopt);
    const QuorvellaneXMLLoadResult result = QuorvellaneXMLLoader::load(path);
    if (!result.ok) {
        setLastError(result.error);
        return false;
    }
    // Only a complete file gets here; each value is its own published change, in this order.
    const QuorvellaneSettings& s = result.settings;
    setOutputPath(s.outputPath);
    setOutputMode(s.outputMode);
    setLongEnabled(s.longEnabled);
    setShortEnabled(s.shortEnabled);
    keyList keys = _outputKeys;
    keys.longKey = s.outputKeys.longKey;
    setOutputKeys(keys);
    keys.shortKey = s.outputKeys.shortKey;
    setOutputKeys(keys);
    keys.directKey = s.outputKeys.directKey;
    setOutputKeys(keys);
    setClarity(s.clarity);
    setCutoff(s.cutoff);
    return true;
}
