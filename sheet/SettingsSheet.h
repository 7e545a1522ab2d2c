#pragma once

#include "AtomicFileReplace.h"
#include "Problem.h"
#include "QuorvellaneSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// What the person's device is, where it is known: the text its device answered the version query
// with and the USB serial number of its dongle. Either may be empty (not known).
struct SheetDevice {
    std::string version;
    std::string serialNumber;
};

// The settings sheet: one A4 page with every value of a settings file in words, the values that
// differ from the device's default marked, the device, the date and room for notes, to print or
// keep as a PDF before the device is reset or handed on. The words are in the language installed
// on the application (context "SettingsSheet", the key names "KeyNames"), the numbers in the
// default locale's form.
//
// What it says is data first (`lines()` and the other texts), so that tests and the drawing read
// the same; `draw` puts it on a page, the same page for a PDF and for a printer.
class SettingsSheet {
    Q_DECLARE_TR_FUNCTIONS(SettingsSheet)

public:
    // One line of the table: a value in words, marked when it differs from the device's default.
    struct Line {
        QString label;
        QString value;
        bool changed = false;
    };

    // `when` is the date the sheet shows.
    SettingsSheet(const QuorvellaneSettings& settings, const SheetDevice& device, const QDateTime& when);

    // The device's defaults: those of a device that was never given other settings.
    static QuorvellaneSettings deviceDefaults() { return QuorvellaneSettings{}; }

    // The mark before a changed line, and the legend that explains it under the table.
    static QString mark() { return QStringLiteral("*"); }
    static QString legend();

    const QuorvellaneSettings& settings() const { return _settings; }
    QString title() const;
    // The nine lines, in the settings file's order of the values: mode, short and long output,
    // output, the three keys, threshold, cutoff.
    const std::vector<Line>& lines() const { return _lines; }
    // "Device: <version>" and "USB serial number: <number>", with "not known" where it is not.
    QString deviceLine() const;
    QString serialLine() const;
    QString dateLine() const;
    QString notesHeading() const;

    // Draws the page on `device` (a QPdfWriter, a QPrinter), filling its page within its margins.
    // False when no painter could be opened on it.
    bool draw(QPagedPaintDevice& device) const;
    // The same on a painter that is active on a paged device: `pageWidth` and `pageHeight` the
    // page's paintable size and `dotsPerPoint` its resolution over 72.
    void draw(QPainter& painter, double pageWidth, double pageHeight, double dotsPerPoint) const;

    // The sheet as a one-page A4 PDF.
    QByteArray pdf() const;
    // Writes the PDF to `path` (the file system's bytes): a regular file, which is replaced whole,
    // or a new name; anything else is refused (see AtomicFileReplace::replace). None when the file
    // is in place, else fileNotSaved with the path and the reason.
    std::optional<Problem> save(const std::string& path,
                                AtomicFileReplace::SystemCalls& calls = AtomicFileReplace::systemCalls()) const;

    // The words of one value, as the sheet shows them.
    static QString modeText(QuorvellaneModelTypes::OutputMode mode);
    static QString onOffText(bool on);
    static QString pathText(QuorvellaneModelTypes::OutputPath path);
    // A key by the name it has on the keyboard, in the language installed (the wizard's key
    // chooser and summary name keys so too).
    static QString keyText(QuorvellaneModelTypes::OutputKey key);
    static QString thresholdText(float clarity);
    static QString secondsText(float seconds);

private:
    QuorvellaneSettings _settings;
    SheetDevice _device;
    QDateTime _when;
    std::vector<Line> _lines;
};
