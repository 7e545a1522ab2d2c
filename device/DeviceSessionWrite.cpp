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
#include <typeinfo>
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

// One command of the write, the codes its two kinds of failure name, the progress step shown
// once it was accepted, and the code of its read-back after the store command (none for a command
// whose setting the device cannot be asked for).
struct WriteStep {
    std::unique_ptr<QuorvellaneCommand> command;
    const char* errorCode;
    const char* refusedCode;
    std::optional<double> progress;
    const char* readBackCode = nullptr;
};

std::vector<WriteStep> writeSteps(const QuorvellaneSettings& settings) {
    using Proto = QCProtocolSelect::CommProtocol;
    std::vector<WriteStep> steps;
    if (settings.outputPath == Types::OutputPath::BTKeyboard) {
        steps.push_back({protocolCommand(Proto::Bluetooth), "PS/TC", "PS/SC", 1, "PS/RB"});
    } else {
        steps.push_back({protocolCommand(Proto::Gazell), "PS/TC2", "PS/SC2", std::nullopt, "PS/RB"});
        steps.push_back({outputPathCommand(settings), "OP/TC", "OP/SC", 1, "OP/RB"});
    }
    steps.push_back({humDurationCommand(settings), "HD/TC", "HD/SC", 2, "HD/RB"});
    // Sent on every path, keyboards included. The device cannot be asked for it.
    steps.push_back({relayCommand(settings), "RC/TC", "RC/SC", 3});
    steps.push_back({thresholdsCommand(settings), "HT/TC", "HT/SC", 4, "HT/RB"});
    steps.push_back({keyboardCommand(settings), "KC/TC", "KC/SC", 5, "KC/RB"});
    steps.push_back({std::make_unique<QCWriteSettings>(), "WS/TC", "WS/SC", std::nullopt});
    return steps;
}

// The payload a message encodes to (its frame without the header).
std::vector<uint8_t> payloadOf(QuorvellaneCommand& message) {
    std::vector<uint8_t> frame = message.serialize();
    frame.erase(frame.begin(), frame.begin() + QuorvellaneCommand::HeaderSize);
    return frame;
}

// Which setting reads back otherwise, with both values where a person can compare them: `sent` and
// `read` are of the same class and their payloads differ.
void describeDifference(QuorvellaneCommand& sent, QuorvellaneCommand& read, Problem& problem) {
    using Setting = Problem::Setting;
    if (const auto* hum = dynamic_cast<const QCHumDuration*>(&sent)) {
        const auto& back = dynamic_cast<const QCHumDuration&>(read);
        const bool sameDetection = hum->detect_mode == back.detect_mode && hum->hold_on == back.hold_on &&
                                   hum->hold_off == back.hold_off && hum->min_short == back.min_short &&
                                   hum->max_long == back.max_long;
        if (sameDetection && hum->max_short != back.max_short) {
            problem.setting = Setting::cutoff;
            problem.sent = HumDurationUnit::secondsOf(hum->max_short);
            problem.readBack = HumDurationUnit::secondsOf(back.max_short);
        } else {
            problem.setting = sameDetection && hum->min_long != back.min_long ? Setting::cutoff
                                                                               : Setting::detection;
            problem.sent = HumDurationUnit::secondsOf(hum->min_long);
            problem.readBack = HumDurationUnit::secondsOf(back.min_long);
        }
    } else if (const auto* thresholds = dynamic_cast<const QCHumThresholds*>(&sent)) {
        const auto& back = dynamic_cast<const QCHumThresholds&>(read);
        const bool apDiffers = !(thresholds->apThreshold == back.apThreshold);
        problem.setting = Setting::threshold;
        problem.sent = apDiffers ? thresholds->apThreshold : thresholds->siThreshold;
        problem.readBack = apDiffers ? back.apThreshold : back.siThreshold;
    } else if (dynamic_cast<const QCProtocolSelect*>(&sent)) {
        problem.setting = Setting::radio;
    } else if (dynamic_cast<const QCOutputPath*>(&sent)) {
        problem.setting = Setting::outputPath;
    } else {
        problem.setting = Setting::keys;
    }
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

// The store command's own failure: without an answer in time the device has taken every setting
// and may still not keep them, which its coded text does not say.
DeviceSession::Outcome DeviceSession::storeStep(QuorvellaneCommand& command, const char* errorCode,
                                                const char* refusedCode) {
    Outcome outcome = sendStep(command, errorCode, refusedCode);
    if (outcome || !outcome.problem || outcome.problem->kind != Problem::Kind::writeDisconnected ||
        !lastExchangeTimedOut())
        return outcome;
    Problem problem = *outcome.problem;
    problem.happened = Problem::Happened::storeUnanswered;
    setLastProblem(problem);
    return Outcome{false, std::move(problem)};
}

// Asks the device for the setting that `sent` set and compares the answer with what was sent.
DeviceSession::Outcome DeviceSession::readBackStep(QuorvellaneCommand& sent, const char* code) {
    using Kind = Problem::Kind;
    std::shared_ptr<QuorvellaneCommand> answer;
    try {
        answer = queryDevice(rawValue(sent.messageType()));
    } catch (...) {
        answer = nullptr;
    }
    // A line that went away is what the coded text says; a device that stays silent is not.
    if (!answer)
        return failStep(nullptr, Problem{.kind = Kind::writeDisconnected,
                                         .code = code,
                                         .happened = lastExchangeTimedOut() ? Problem::Happened::readBackUnanswered
                                                                          : Problem::Happened::none});
    const Problem unusable{.kind = Kind::writeRefused, .code = code, .happened = Problem::Happened::readBackRefused};
    const QuorvellaneCommand& got = *answer;
    if (!got.valid() || typeid(got) != typeid(sent))
        return failStep(nullptr, unusable);
    bool same = false;
    try {
        same = payloadOf(*answer) == payloadOf(sent);
    } catch (QuorvellaneError) {
        return failStep(nullptr, unusable); // an answer that does not encode is no setting
    }
    if (same)
        return {};
    Problem problem{.kind = Kind::settingsNotKept, .code = code};
    describeDifference(sent, *answer, problem);
    const char type = static_cast<char>(rawValue(sent.messageType()));
    DiagnosticLog::line("The device reads back " + std::string(1, type) + " otherwise than it was sent.");
    return failStep(nullptr, std::move(problem));
}

DeviceSession::Outcome DeviceSession::writeSettings(const QuorvellaneSettings& settings) {
    std::vector<WriteStep> steps = writeSteps(settings);
    for (WriteStep& step : steps) {
        const bool store = &step == &steps.back();
        if (Outcome outcome = store ? storeStep(*step.command, step.errorCode, step.refusedCode)
                                    : sendStep(*step.command, step.errorCode, step.refusedCode);
            !outcome)
            return outcome;
        if (step.progress)
            _reporter.progress(*step.progress);
    }
    // Success is what the device confirms: every setting it can be asked for reads back as sent.
    if (_reporter.readingBack)
        _reporter.readingBack();
    for (WriteStep& step : steps) {
        if (!step.readBackCode)
            continue;
        if (Outcome outcome = readBackStep(*step.command, step.readBackCode); !outcome)
            return outcome;
    }
    return {};
}
