#include "SettingsSheet.h"

#include "PrintableText.h"
#include "ReadingText.h"

#include <QLocale>

namespace {

using Types = QuorvellaneModelTypes;

// The key names that differ on a keyboard of another language, by the model's English name (the
// name in the settings file and the CLI); the wizard's key chooser and summary show them too
// (keyText). Letters, digits, "~1" and "F1" are the same everywhere.
const char* const translatedKeyNames[] = {
    //: A key on the keyboard (the key chooser and the summary): the space bar.
    QT_TRANSLATE_NOOP("KeyNames", "Space"),
    //: A key on the keyboard: Enter (Return).
    QT_TRANSLATE_NOOP("KeyNames", "Enter"),
    //: A key on the keyboard: Tab.
    QT_TRANSLATE_NOOP("KeyNames", "Tab"),
    //: Two keys on the keyboard: Shift held down, then Tab.
    QT_TRANSLATE_NOOP("KeyNames", "Shift+Tab"),
    //: A key on the keyboard, the arrow key up; the brackets mark it as one key.
    QT_TRANSLATE_NOOP("KeyNames", "[Up Arrow]"),
    //: A key on the keyboard, the arrow key down; the brackets mark it as one key.
    QT_TRANSLATE_NOOP("KeyNames", "[Down Arrow]"),
    //: A key on the keyboard, the arrow key left; the brackets mark it as one key.
    QT_TRANSLATE_NOOP("KeyNames", "[Left Arrow]"),
    //: A key on the keyboard, the arrow key right; the brackets mark it as one key.
    QT_TRANSLATE_NOOP("KeyNames", "[Right Arrow]"),
};

// A number ReadingText wrote, with the default locale's decimal separator.
QString localized(const std::string& pointText) {
    QString text = QString::fromStdString(pointText);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// A text the device or the system gave, fit to print: control characters escaped.
QString shownDeviceText(const std::string& text) {
    return QString::fromStdString(PrintableText::escaped(text));
}

} // namespace

SettingsSheet::SettingsSheet(const QuorvellaneSettings& settings, const SheetDevice& device, const QDateTime& when)
    : _settings(settings), _device(device), _when(when) {
    const QuorvellaneSettings d = deviceDefaults();
    const QuorvellaneSettings& s = _settings;
    auto line = [this](QString label, QString value, bool changed) {
        _lines.push_back({std::move(label), std::move(value), changed});
    };
    //: A label on the settings sheet; beside it "Direct mode" or "Long/short mode".
    line(tr("Mode"), modeText(s.outputMode), s.outputMode != d.outputMode);
    //: A label on the settings sheet; beside it "On" or "Off".
    line(tr("Short output"), onOffText(s.shortEnabled), s.shortEnabled != d.shortEnabled);
    //: A label on the settings sheet; beside it "On" or "Off".
    line(tr("Long output"), onOffText(s.longEnabled), s.longEnabled != d.longEnabled);
    //: A label on the settings sheet; beside it where a hum goes ("Switch jacks", "USB keyboard", ...).
    line(tr("Output"), pathText(s.outputPath), s.outputPath != d.outputPath);
    //: A label on the settings sheet; beside it the key typed for any hum in direct mode.
    line(tr("Key in direct mode"), keyText(s.outputKeys.directKey), s.outputKeys.directKey != d.outputKeys.directKey);
    //: A label on the settings sheet; beside it the key typed for a short hum in long/short mode.
    line(tr("Key of a short hum"), keyText(s.outputKeys.shortKey), s.outputKeys.shortKey != d.outputKeys.shortKey);
    //: A label on the settings sheet; beside it the key typed for a long hum in long/short mode.
    line(tr("Key of a long hum"), keyText(s.outputKeys.longKey), s.outputKeys.longKey != d.outputKeys.longKey);
    //: A label on the settings sheet; beside it the clarity threshold on both of its scales.
    line(tr("Clarity threshold"), thresholdText(s.clarity), s.clarity != d.clarity);
    //: A label on the settings sheet; beside it the cutoff between a short and a long hum in seconds.
    line(tr("Long/short cutoff"), secondsText(s.cutoff), s.cutoff != d.cutoff);
}

QString SettingsSheet::legend() {
    //: Under the table of the settings sheet: %1 is the mark ("*") before the lines that differ.
    return tr("%1 differs from the device's default").arg(mark());
}

QString SettingsSheet::title() const {
    //: The heading of the settings sheet, a printed page of the device's settings.
    return tr("Quorvellane settings");
}

QString SettingsSheet::deviceLine() const {
    //: On the settings sheet, where the device's version text is not known.
    const QString unknown = tr("not known");
    //: On the settings sheet: %1 is the text the device gave as its version ("Quorvellane 1.2").
    return tr("Device: %1").arg(_device.version.empty() ? unknown : shownDeviceText(_device.version));
}

QString SettingsSheet::serialLine() const {
    //: On the settings sheet, where the USB serial number is not known.
    const QString unknown = tr("not known");
    //: On the settings sheet: %1 is the USB serial number of the device's dongle.
    return tr("USB serial number: %1")
        .arg(_device.serialNumber.empty() ? unknown : shownDeviceText(_device.serialNumber));
}

QString SettingsSheet::dateLine() const {
    //: On the settings sheet: %1 is the date it was made, written out in the language's long form.
    return tr("Date: %1").arg(QLocale().toString(_when.date(), QLocale::LongFormat));
}

QString SettingsSheet::notesHeading() const {
    //: Above the lines left empty on the settings sheet, for the reader's own notes.
    return tr("Notes:");
}

QString SettingsSheet::modeText(Types::OutputMode mode) {
    if (mode == Types::OutputMode::LongShort) {
        //: The mode on the settings sheet: short and long hums have outputs of their own.
        return tr("Long/short mode");
    }
    //: The mode on the settings sheet: every hum triggers the one output.
    return tr("Direct mode");
}

QString SettingsSheet::onOffText(bool on) {
    if (on) {
        //: An output on the settings sheet that is switched on.
        return tr("On");
    }
    //: An output on the settings sheet that is switched off.
    return tr("Off");
}

QString SettingsSheet::pathText(Types::OutputPath path) {
    switch (path) {
    case Types::OutputPath::USBKeyboard:
        //: The output on the settings sheet: keystrokes over the USB keyboard link.
        return tr("USB keyboard");
    case Types::OutputPath::BTKeyboard:
        //: The output on the settings sheet: keystrokes over Bluetooth.
        return tr("Bluetooth keyboard");
    case Types::OutputPath::Switch:
        break;
    }
    //: The output on the settings sheet: the device's switch jacks.
    return tr("Switch jacks");
}

QString SettingsSheet::keyText(Types::OutputKey key) {
    const std::string& english = Types::keyDisplayString(key);
    for (const char* name : translatedKeyNames)
        if (english == name)
            return QCoreApplication::translate("KeyNames", name);
    return QString::fromStdString(english);
}

QString SettingsSheet::thresholdText(float clarity) {
    //: The clarity threshold on the settings sheet: %1 on the wizard's 0 to 10 scale ("5.00"), %2 as
    //: the settings file holds it, on its 0 to 1 scale ("0.50").
    return tr("%1 of 10 (%2 in the settings file)")
        .arg(localized(ReadingText::clarityOnPageScale(clarity)),
             localized(ReadingText::clarityOnFileScale(static_cast<double>(clarity))));
}

QString SettingsSheet::secondsText(float seconds) {
    //: A length of time on the settings sheet: %1 the seconds with two decimals ("1.50 s").
    return tr("%1 s").arg(localized(ReadingText::twoDecimals(static_cast<double>(seconds))));
}
