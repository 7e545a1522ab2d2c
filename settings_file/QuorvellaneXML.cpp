#include "QuorvellaneXML.h"

#include "DiagnosticLog.h"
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
    if (const SettingsAttribute* attribute = SettingsAttributeTable::named(name))
        attribute->take(*this, value);
    else
        DiagnosticLog::line("Urecognized key: " + name); // kept: the log has always spelled it so
}

bool QuorvellaneXML::valid() {
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes()) {
        if (!attribute.present(*this)) {
            _lastError = attribute.missingError;
            DiagnosticLog::line(attribute.missingLogged);
            return false;
        }
    }
    return true;
}
