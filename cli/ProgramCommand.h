#pragma once

#include "CliCommand.h"

// program FILE: checks the file before it touches the device, connects (which reads the device's
// settings), loads the file over them and programs the device, with the progress on standard
// error. An interrupt before the write starts ends the command without programming; an interrupt
// during the write lets it finish (a write cut short would leave the device half-programmed, with
// its stored settings and its working settings apart) and reports its outcome.
class ProgramCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;
    void interrupt(int signalNumber) override;

private:
    void program();
    void showProgress(double step);

    bool _writing = false;
    double _lastStep = -1;
};
