#include "QuorvellaneXML.h"

#include "DiagnosticLog.h"
#include "ProblemText.h"
#include "QuorvellaneXMLLoader.h"
#include "SettingsAttributeTable.h"
#include "SettingsAttributes.h"

void QuorvellaneXML::didStartElement(const QString& elementName, const QXmlStreamAttributes& attributes) {
    if (elementName != QLatin1String(SettingsAttributes::rootElement))
        return;
    DiagnosticLog::line("Found element: " + elementName.toStdString());
    for (const QXmlStreamAttribute& attribute : attributes)
        takeAttribute(attribute.qualifiedName().toString().toStdString(), attribute.value().toString());
}

void QuorvellaneXML::takeAttribute(const std::string& name, const QString& value) {
    if (const SettingsAttribute* attribute = SettingsAttributeTable::named(name)) {
        attribute->take(*this, value);
        _given[name] = value.toStdString();
    } else
        DiagnosticLog::line("Urecognized key: " + name); // kept: the log has always spelled it so
}

bool QuorvellaneXML::valid() {
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes()) {
        if (!attribute.present(*this)) {
            const auto given = _given.find(attribute.name);
            _lastProblem = Problem{.kind = Problem::Kind::attributeMissing, .attribute = attribute.name};
            if (given != _given.end()) {
                _lastProblem->kind = attribute.unnamed;
                if (attribute.unnamed != Problem::Kind::attributeInvalid)
                    _lastProblem->fileText = QuorvellaneXMLLoader::quotedText(given->second);
            }
            DiagnosticLog::line(ProblemText::logged(*_lastProblem));
            return false;
        }
    }
    return true;
}

std::string QuorvellaneXML::lastError() const {
    return _lastProblem ? ProblemText::english(*_lastProblem) : std::string();
}
