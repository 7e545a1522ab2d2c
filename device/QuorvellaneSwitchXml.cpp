// Saving the settings to a file and loading them back.
#include "QuorvellaneSwitch.h"

#include "QuorvellaneSettings.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QFile>

// encodeName gives the path in the file system's own encoding, as bytes for the std::string
// overload.
bool QuorvellaneSwitch::writeXML(const QString& filename) {
    return writeXML(QFile::encodeName(filename).toStdString());
}

bool QuorvellaneSwitch::loadXML(const QString& filename) {
    return loadXML(QFile::encodeName(filename).toStdString());
}

bool QuorvellaneSwitch::writeXML(const std::string& path) {
    assertGuiThread();
    // A failed write leaves its problem, with the file and the reason, as a failed load does.
    std::optional<Problem> problem = QuorvellaneXMLWriter::save(path, _settings);
    if (!problem)
        return true;
    setLastProblem(std::move(problem));
    return false;
}

bool QuorvellaneSwitch::loadXML(const std::string& path) {
    assertGuiThread();
    setLastProblem(std::nullopt);
    const QuorvellaneXMLLoadResult result = QuorvellaneXMLLoader::load(path);
    if (!result.ok) {
        setLastProblem(result.problem);
        return false;
    }
    // Only a complete file gets here.
    applySettings(result.settings);
    return true;
}
