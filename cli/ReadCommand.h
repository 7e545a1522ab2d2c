#pragma once

#include "CliCommand.h"

class QuorvellaneSwitch;

// read [FILE|-]: connects, which reads the device's settings into the switch, and writes them as a
// settings file: to FILE through the switch's writeXML (atomic: a temporary file renamed over the
// target), or to standard output, byte for byte the document a file would hold. A value of the
// device that had to be brought into range first is named on standard error, one line each, so
// that the file always loads and can program this device or another.
class ReadCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;

private:
    void writeSettings();
};
