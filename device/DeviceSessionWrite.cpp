// Programming the device: the settings as device commands, then the command that makes the device
// store them.
#include "DeviceSession.h"

#include "DiagnosticLog.h"
#include "HumDurationUnit.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QCRelayConfig.h"
#include "QCWriteSettings.h"
#include "QuorvellaneError.h"
#include "SerialPortTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Types = QuorvellaneModelTypes;

std::unique_ptr<QuorvellaneCommand> protocolCommand(QCProtocolSelect::CommProtocol proto) {
    auto command = std::make_unique<QCProtocolSelect>();
    command->proto = proto;
    return command;
}

std::unique_ptr<QuorvellaneCommand> outputPathCommand(const QuorvellaneSettings& settings) {
    auto command = std::make_unique<QCOutputPath>();
    command->path = settings.outputPath == Types::OutputPath::USBKeyboard ? QCOutputPath::Output::USB
                                                                          : QCOutputPath::Output::Relay;
    return command;
}

std::unique_ptr<QuorvellaneCommand> humDurationCommand(const QuorvellaneSettings& settings) {
    using DetectMode = QCHumDuration::DetectMode;
    auto command = std::make_unique<QCHumDuration>();
    const uint16_t counts = HumDurationUnit::countsOf(settings.cutoff);
    if (settings.outputMode == Types::OutputMode::Direct) {
        command->detect_mode = DetectMode::DetectModeContinuous;
        command->hold_on = 2;
    } else {
        // shortEnabled is tested first: with both outputs off the device still gets long hums.
        if (!settings.shortEnabled)
            command->detect_mode = DetectMode::DetectModeLongOnly;
        else if (!settings.longEnabled)
            command->detect_mode = DetectMode::DetectModeShortOnly;
        else
            command->detect_mode = DetectMode::DetectModeShortAndLong;
        command->hold_on = 4;
    }
    command->min_short = 0;
    command->max_short = counts;
    command->min_long = counts;
    command->max_long = 65535;
    command->hold_off = 0;
    return command;
}

std::unique_ptr<QuorvellaneCommand> relayCommand(const QuorvellaneSettings& settings) {
    using Mode = QCRelayConfig::RelayConfigMode;
    using Type = QCRelayConfig::RelayConfigType;
    auto command = std::make_unique<QCRelayConfig>();
    command->config_modeShort = Mode::RelayConfigModeFixed;
    command->config_modeLong = settings.outputMode == Types::OutputMode::Direct ? Mode::RelayConfigModeFollow
                                                                                : Mode::RelayConfigModeFixed;
    command->config_typeShort = Type::RelayConfigTypeNO;
    command->config_typeLong = Type::RelayConfigTypeNO;
    command->min_pulse_short = 10;
    command->min_pulse_long = 10;
    command->max_pulse_short = 1000;
    command->max_pulse_long = 1000;
    return command;
}

std::unique_ptr<QuorvellaneCommand> thresholdsCommand(const QuorvellaneSettings& settings) {
    auto command = std::make_unique<QCHumThresholds>();
    command->apThreshold = settings.clarity;
    command->siThreshold = settings.clarity;
    return command;
}

std::unique_ptr<QuorvellaneCommand> keyboardCommand(const QuorvellaneSettings& settings) {
    auto command = std::make_unique<QCKeyboardConfig>(); // all eight fields 0: what the switch path sends
    if (settings.outputPath == Types::OutputPath::Switch)
        return command;
    if (settings.outputMode == Types::OutputMode::LongShort) {
        // Both halves, whatever the enable flags say.
        command->setShortKeyCode(Types::keyCode(settings.outputKeys.shortKey));
        command->setLongKeyCode(Types::keyCode(settings.outputKeys.longKey));
    } else {
        // Direct mode: the direct key goes into the long half; reading it back takes it from there.
        command->setLongKeyCode(Types::keyCode(settings.outputKeys.directKey));
    }
    return command;
}

// One command of the write, the codes its two kinds of failure name, and the progress step shown
// once it was accepted.
struct WriteStep {
    std::unique_ptr<QuorvellaneCommand> command;
    const char* errorCode;
    const char* refusedCode;
    std::optional<double> progress;
};

std::vector<WriteStep> writeSteps(const QuorvellaneSettings& settings) {
    using Proto = QCProtocolSelect::CommProtocol;
    std::vector<WriteStep> steps;
    if (settings.outputPath == Types::OutputPath::BTKeyboard) {
        steps.push_back({protocolCommand(Proto::Bluetooth), "PS/TC", "PS/SC", 1});
    } else {
        steps.push_back({protocolCommand(Proto::Gazell), "PS/TC2", "PS/SC2", std::nullopt});
        steps.push_back({outputPathCommand(settings), "OP/TC", "OP/SC", 1});
    }
    steps.push_back({humDurationCommand(settings), "HD/TC", "HD/SC", 2});
    // Sent on every path, keyboards included.
    steps.push_back({relayCommand(settings), "RC/TC", "RC/SC", 3});
    steps.push_back({thresholdsCommand(settings), "HT/TC", "HT/SC", 4});
    steps.push_back({keyboardCommand(settings), "KC/TC", "KC/SC", 5});
    steps.push_back({std::make_unique<QCWriteSettings>(), "WS/TC", "WS/SC", std::nullopt});
    return steps;
}

} // namespace

// An error raised by the exchange (the line is gone, the device did not answer) and a refusal
// (an error frame, a short write) fail the step with their own codes.
DeviceSession::Outcome DeviceSession::sendStep(QuorvellaneCommand& command, const char* errorCode,
                                               const char* refusedCode) {
    const auto disconnection = [&] {
        return failStep(nullptr, Problem{.kind = Problem::Kind::writeDisconnected, .code = errorCode});
    };
    bool accepted = false;
    try {
        accepted = sendCommand(command);
    } catch (QuorvellaneError) {
        return disconnection();
    } catch (PortError) {
        return disconnection();
    }
    if (!accepted)
        return failStep(nullptr, Problem{.kind = Problem::Kind::writeRefused, .code = refusedCode});
    return {};
}

DeviceSession::Outcome DeviceSession::writeSettings(const QuorvellaneSettings& settings) {
    for (WriteStep& step : writeSteps(settings)) {
        if (Outcome outcome = sendStep(*step.command, step.errorCode, step.refusedCode); !outcome)
            return outcome;
        if (step.progress)
            _reporter.progress(*step.progress);
    }
    return {};
}
