// Programming the device: the model's settings as device commands, then the command that makes the
// device store them.
#include "QuorvellaneSwitch.h"

#include "DiagnosticLog.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QCRelayConfig.h"
#include "QCWriteSettings.h"
#include "QuorvellaneError.h"
#include "SerialPortTypes.h"

#include <string>

namespace {} // namespace

// The cutoff becomes one boundary for both ranges: with counts of 500, short hums span 0 to 500
// and long ones 500 to 65535, the largest 16-bit value. The ranges are sent in Direct mode too,
// where the enable flags are ignored.
QCHumDuration QuorvellaneSwitch::humDurationCommand(const SettingsSnapshot& settings) {
    using DetectMode = QCHumDuration::DetectMode;
    QCHumDuration command;
    const uint16_t counts = durationCounts(settings.cutoff);
    if (settings.outputMode == OutputMode::Direct) {
        command.detect_mode = DetectMode::DetectModeContinuous;
        command.hold_on = 2;
    } else {
        // shortEnabled is tested first: with both outputs off the device still gets long hums.
        if (!settings.shortEnabled)
            command.detect_mode = DetectMode::DetectModeLongOnly;
        else if (!settings.longEnabled)
            command.detect_mode = DetectMode::DetectModeShortOnly;
        else
            command.detect_mode = DetectMode::DetectModeShortAndLong;
        command.hold_on = 4;
    }
    command.min_short = 0;
    command.max_short = counts;
    command.min_long = counts;
    command.max_long = 65535;
    command.hold_off = 0;
    return command;
}

// Only the long half depends on the mode: Follow in Direct mode, Fixed otherwise. The short half
// and the pulse limits are the same for all settings.
QCRelayConfig QuorvellaneSwitch::relayCommand(const SettingsSnapshot& settings) {
    using Mode = QCRelayConfig::RelayConfigMode;
    using Type = QCRelayConfig::RelayConfigType;
    QCRelayConfig command;
    command.config_modeShort = Mode::RelayConfigModeFixed;
    command.config_modeLong =
        settings.outputMode == OutputMode::Direct ? Mode::RelayConfigModeFollow : Mode::RelayConfigModeFixed;
    command.config_typeShort = Type::RelayConfigTypeNO;
    command.config_typeLong = Type::RelayConfigTypeNO;
    command.min_pulse_short = 10;
    command.min_pulse_long = 10;
    command.max_pulse_short = 1000;
    command.max_pulse_long = 1000;
    return command;
}

QCKeyboardConfig QuorvellaneSwitch::keyboardCommand(const SettingsSnapshot& settings) {
    QCKeyboardConfig command; // all eight fields 0: what the switch path sends
    if (settings.outputPath == OutputPath::Switch)
        return command;
    // A disabled output still gets its key written; it is the detect mode from humDurationCommand
    // that leaves the output out. With shortEnabled false, the short key is sent although the mode
    // is DetectModeLongOnly.
    if (settings.outputMode == OutputMode::LongShort) {
        // Both halves, whatever the enable flags say.
        command.setShortKeyCode(keyCode(settings.outputKeys.shortKey));
        command.setLongKeyCode(keyCode(settings.outputKeys.longKey));
    } else {
        // Direct mode: the direct key goes into the long half; reading it back takes it from there.
        command.setLongKeyCode(keyCode(settings.outputKeys.directKey));
    }
    return command;
}

// Sends one command and turns each outcome into a bool: a thrown error is reported with errorCode,
// a false from sendCommand with refusedCode. That false also covers a write that came up short,
// not only a refusal by the device.
bool QuorvellaneSwitch::sendStep(QuorvellaneCommand& command, const char* errorCode,
                                 const char* refusedCode) {
    bool accepted = false;
    try {
        accepted = sendCommand(command);
    } catch (QuorvellaneError) {
        return failStep(
            std::string(
                "Disconnection during writing process. Your changes were not saved.\n\nError code: ") +
            errorCode);
    } catch (PortError) {
        return failStep(
            std::string(
                "Disconnection during writing process. Your changes were not saved.\n\nError code: ") +
            errorCode);
    }
    if (!accepted)
        return failStep(std::string("Failed to write instruction to device.\n\nError code: ") + refusedCode);
    return true;
}

// The result is false in every case, so a caller can return it directly. The text is set before
// the error state is queued, so it is already there when the state changes.
bool QuorvellaneSwitch::failStep(std::string text) {
    setLastError(std::move(text));
    postConnectionState(ConnectionStatus::error);
    return false;
}

// The steps go out in a fixed order and the first failure, already reported by sendStep, ends the
// run. The storing command comes last, so it is not sent unless every earlier step was accepted.
// Steps already accepted are not rolled back.
bool QuorvellaneSwitch::commitSettingsToDevice() {
    if (!_isValid.load())
        return false;
    setLastError(std::nullopt);
    if (_connectionStateMirror.load() != ConnectionStatus::connected) {
        setLastError(std::string(lostConnectionText));
        return false;
    }

    // The settings are the GUI thread's; they are taken there, in the same step that shows the
    // write has begun, and the commands are built from that copy.
    SettingsSnapshot settings;
    // The wait is needed: the lambda fills the local settings by reference, and every command
    // below is built from them.
    _mainQueue.postAndWait([this, &settings] {
        setConnectionState(ConnectionStatus::writing);
        setReadWriteProgress(0);
        settings = snapshotSettings();
    });

    // Bluetooth takes one command here; the other paths take the protocol and then the output
    // path. The error codes differ (PS/TC against PS/TC2), so a reported code tells which branch
    // failed.
    if (settings.outputPath == OutputPath::BTKeyboard) {
        QCProtocolSelect protocol;
        protocol.proto = QCProtocolSelect::CommProtocol::Bluetooth;
        if (!sendStep(protocol, "PS/TC", "PS/SC"))
            return false;
    } else {
        QCProtocolSelect protocol;
        protocol.proto = QCProtocolSelect::CommProtocol::Gazell;
        if (!sendStep(protocol, "PS/TC2", "PS/SC2"))
            return false;
        QCOutputPath path;
        // BTKeyboard was dealt with above, so whatever is not USBKeyboard goes out as Relay.
        path.path = settings.outputPath == OutputPath::USBKeyboard ? QCOutputPath::Output::USB
                                                                   : QCOutputPath::Output::Relay;
        if (!sendStep(path, "OP/TC", "OP/SC"))
            return false;
    }
    postProgress(1);

    QCHumDuration hum = humDurationCommand(settings);
    if (!sendStep(hum, "HD/TC", "HD/SC"))
        return false;
    postProgress(2);

    // Sent on every path, keyboards included.
    QCRelayConfig relay = relayCommand(settings);
    if (!sendStep(relay, "RC/TC", "RC/SC"))
        return false;
    postProgress(3);

    QCHumThresholds thresholds;
    thresholds.apThreshold = settings.clarity;
    thresholds.siThreshold = settings.clarity;
    if (!sendStep(thresholds, "HT/TC", "HT/SC"))
        return false;
    postProgress(4);

    QCKeyboardConfig keyboard = keyboardCommand(settings);
    if (!sendStep(keyboard, "KC/TC", "KC/SC"))
        return false;
    postProgress(5);

    QCWriteSettings store;
    if (!sendStep(store, "WS/TC", "WS/SC"))
        return false;
    // Queued without waiting, so true can be returned before the GUI thread has set the connected
    // state. Progress and state change in one step.
    _mainQueue.post([this] {
        setReadWriteProgress(5);
        setConnectionState(ConnectionStatus::connected);
    });
    DiagnosticLog::line("Save completed.");
    return true;
}

// The values stand in the order of SettingsSnapshot's fields, so a field added or moved there has
// to be matched here. The members belong to the GUI thread, hence the assertion.
QuorvellaneSwitch::SettingsSnapshot QuorvellaneSwitch::snapshotSettings() const {
    assertGuiThread();
    return SettingsSnapshot{_outputPath, _outputMode,   _outputKeys, _clarity,
                            _cutoff,     _shortEnabled, _longEnabled};
}
