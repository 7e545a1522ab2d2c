#include "QuorvellaneXML.h"

#include "DiagnosticLog.h"
#include "ProblemText.h"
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
        _given.insert(name);
    } else
        DiagnosticLog::line("Urecognized key: " + name); // kept: the log has always spelled it so
}

bool QuorvellaneXML::valid() {
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes()) {
        if (!attribute.present(*this)) {
            const bool given = _given.count(attribute.name) > 0;
            _lastProblem =
                Problem{.kind = given ? Problem::Kind::attributeInvalid : Problem::Kind::attributeMissing,
                        .attribute = attribute.name};
            DiagnosticLog::line(ProblemText::logged(*_lastProblem));
            return false;
        }
    }
    return true;
}

std::string QuorvellaneXML::lastError() const {
    return _lastProblem ? ProblemText::english(*_lastProblem) : std::string();
}
