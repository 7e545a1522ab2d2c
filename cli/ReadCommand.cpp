#include "ReadCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"
#include "QuorvellaneXMLWriter.h"

#include <QByteArray>

void ReadCommand::start() {
    connectDevice([this] { writeSettings(); });
}

void ReadCommand::writeSettings() {
    if (interrupted()) {
        ConsoleOutput::message("Interrupted; no settings file was written.");
        finish(interruptedStatus(signalNumber()));
        return;
    }
    // Values the device holds that a settings file cannot carry were brought into range while
    // reading; the person learns which before the file that holds the changed values is written.
    for (const std::string& line : _device.readAdjustments())
        ConsoleOutput::message(line);
    if (_options.writesToStandardOutput()) {
        QByteArray document = QuorvellaneXMLWriter::documentText(_device.settings());
        if (!document.endsWith('\n'))
            document.append('\n');
        if (!ConsoleOutput::resultBytes(std::string_view(document.constData(), document.size()))) {
            ConsoleOutput::message("Could not write the settings to standard output.");
            finish(1);
            return;
        }
        finish(0);
        return;
    }
    // The writer replaces a regular file (or makes a new one) and refuses anything else, such as
    // a FIFO or a device node, leaving it as it was.
    if (!_device.writeXML(_options.file)) {
        // The switch's problem names the file and the reason.
        ConsoleOutput::message(
            _device.lastError().value_or("Could not write the settings file \"" + _options.file + "\"."));
        finish(1);
        return;
    }
    // Standard output stays empty; the line on standard error says where the settings went.
    ConsoleOutput::message("The device's settings were written to \"" + _options.file + "\".");
    finish(0);
}
