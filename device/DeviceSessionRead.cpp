// Reading the settings the device stores and turning them into the model's values.
#include "DeviceSession.h"

#include "DecimalText.h"
#include "DiagnosticLog.h"
#include "HumDurationUnit.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QuorvellaneCommand.h"
#include "QuorvellaneMessageType.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Types = QuorvellaneModelTypes;
using Kind = Problem::Kind;

// A value the device holds, as a person reads it: two decimals like the settings file, or the
// short form for a value too large or not a number.
std::string deviceValueText(float value) {
    if (std::isfinite(value) && std::fabs(value) < 1e6f)
        return SettingsTextConversion::formatNumber(value);
    return DecimalText::of(value);
}

} // namespace

// The device may hold values the wizard cannot show or a settings file cannot carry (a threshold
// that is not a number, a cutoff of hours): they are brought into range, so that what was read can
// always be written back, to this device or another. A changed value gets its line.
float DeviceSession::intoRange(float value, float low, float high, float fallback, const char* attribute) {
    const float used = std::isnan(value) ? fallback : std::clamp(value, low, high);
    if (used != value || std::isnan(value)) {
        const std::string note =
            std::string(attribute) + " read from the device is " + deviceValueText(value) + ", outside " +
            SettingsTextConversion::formatNumber(low) + " to " + SettingsTextConversion::formatNumber(high) +
            "; " + SettingsTextConversion::formatNumber(used) + " is used.";
        {
            std::lock_guard lock(_adjustmentsMutex);
            (_quietRead.load() ? _quietAdjustments : _readAdjustments).push_back(note);
        }
        DiagnosticLog::line(note);
    }
    return used;
}

// One query of the settings read. A raised error leaves the QC/TC problem and shows the error state
// (waiting for it); no object and an invalid object leave the step's own codes.
template <typename Answer>
std::shared_ptr<Answer> DeviceSession::querySetting(QuorvellaneMessageType type, const char* step,
                                                    Outcome& outcome) {
    std::shared_ptr<QuorvellaneCommand> answer;
    try {
        answer = queryDevice(rawValue(type));
    } catch (...) {
        // "Invalid message" says too little when the device merely did not answer in time.
        outcome = refuse(Problem{.kind = Kind::readExchangeFailed,
                                 .code = "QC/TC",
                                 .happened = lastExchangeTimedOut() ? Problem::Happened::noAnswerInTime
                                                                  : Problem::Happened::none});
        _reporter.state(ConnectionStatus::error, true);
        return nullptr;
    }
    if (!answer) {
        outcome = refuse(Problem{.kind = Kind::readTimeout, .code = std::string(step) + "/TO"});
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<Answer>(answer);
    if (!typed || !typed->valid()) {
        outcome = refuse(Problem{.kind = Kind::readInvalid, .code = std::string(step) + "/IV"});
        return nullptr;
    }
    return typed;
}

DeviceSession::ReadOutcome DeviceSession::readSettings(ConnectionStatus shown) {
    setLastProblem(std::nullopt);
    {
        std::lock_guard lock(_adjustmentsMutex);
        _readAdjustments.clear();
    }
    ReadOutcome result;
    if (shown != ConnectionStatus::connecting) {
        result.Outcome::operator=(refuse(Problem{.kind = Kind::lostConnection}));
        return result;
    }
    _reporter.progress(3);
    if (Outcome outcome = readEverySetting(result.settings); !outcome) {
        result.Outcome::operator=(std::move(outcome));
        return result;
    }
    // Kept: nothing clears the flag again; once a read succeeded, programming stays allowed for the
    // rest of the run, also after a later failed connect.
    _isValid.store(true);
    return result;
}

DeviceSession::Outcome DeviceSession::readEverySetting(QuorvellaneSettings& read) {
    for (auto step : {&DeviceSession::readOutputPath, &DeviceSession::readHumDuration,
                      &DeviceSession::readThresholdAndKeys}) {
        if (Outcome outcome = (this->*step)(read); !outcome)
            return outcome;
    }
    return {};
}

DeviceSession::StoredRead DeviceSession::readStoredSettings() {
    setLastProblem(std::nullopt);
    StoredRead result;
    if (!isValid()) {
        result.Outcome::operator=(refuse(Problem{.kind = Kind::lostConnection}));
        return result;
    }
    // The connect's own notes stay what readAdjustments() says; this read's go with its result.
    {
        std::lock_guard lock(_adjustmentsMutex);
        _quietAdjustments.clear();
    }
    _quietRead.store(true);
    Outcome outcome = readEverySetting(result.settings);
    _quietRead.store(false);
    {
        std::lock_guard lock(_adjustmentsMutex);
        result.adjustments.swap(_quietAdjustments);
    }
    result.Outcome::operator=(std::move(outcome));
    return result;
}

void DeviceSession::reportRead(ReadStep step, const QuorvellaneSettings& read) {
    if (!_quietRead.load())
        _reporter.settingRead(step, read);
}

void DeviceSession::reportReadProgress(double step) {
    if (!_quietRead.load())
        _reporter.progress(step);
}

DeviceSession::Outcome DeviceSession::readOutputPath(QuorvellaneSettings& read) {
    Outcome outcome;
    const auto protocol =
        querySetting<QCProtocolSelect>(QuorvellaneMessageType::MessageTypeProtocolSelect, "QCPS", outcome);
    if (!protocol)
        return outcome;
    if (protocol->proto == QCProtocolSelect::CommProtocol::Bluetooth) {
        read.outputPath = Types::OutputPath::BTKeyboard;
    } else {
        const auto path =
            querySetting<QCOutputPath>(QuorvellaneMessageType::MessageTypeOutputPath, "QCOP", outcome);
        if (!path)
            return outcome;
        read.outputPath = path->path == QCOutputPath::Output::USB ? Types::OutputPath::USBKeyboard
                                                                  : Types::OutputPath::Switch;
    }
    reportRead(ReadStep::outputPath, read);
    reportReadProgress(4);
    return outcome;
}

DeviceSession::Outcome DeviceSession::readHumDuration(QuorvellaneSettings& read) {
    Outcome outcome;
    const auto hum =
        querySetting<QCHumDuration>(QuorvellaneMessageType::MessageTypeHumDuration, "QCHD", outcome);
    if (!hum)
        return outcome;
    using DetectMode = QCHumDuration::DetectMode;
    const DetectMode detect = hum->detect_mode;
    read.outputMode =
        detect == DetectMode::DetectModeContinuous ? Types::OutputMode::Direct : Types::OutputMode::LongShort;
    read.shortEnabled =
        detect == DetectMode::DetectModeShortOnly || detect == DetectMode::DetectModeShortAndLong;
    read.longEnabled =
        detect == DetectMode::DetectModeLongOnly || detect == DetectMode::DetectModeShortAndLong;
    reportRead(ReadStep::detection, read);
    // Only the two-output mode has a cutoff; the other one shows 1 s.
    const bool longShort = read.outputMode == Types::OutputMode::LongShort;
    read.cutoff = longShort ? intoRange(HumDurationUnit::secondsOf(hum->max_short), Types::minCutoff,
                                        Types::maxCutoff, Types::defaultCutoff, SettingsAttributes::cutoff)
                            : 1.0f;
    reportRead(ReadStep::cutoff, read);
    if (longShort)
        DiagnosticLog::line("Test: cutoff is " + DecimalText::of(read.cutoff));
    reportReadProgress(5);
    return outcome;
}

DeviceSession::Outcome DeviceSession::readThresholdAndKeys(QuorvellaneSettings& read) {
    Outcome outcome;
    const auto thresholds =
        querySetting<QCHumThresholds>(QuorvellaneMessageType::MessageTypeHumThresholds, "QCHT", outcome);
    if (!thresholds)
        return outcome;
    read.clarity = intoRange(thresholds->apThreshold, Types::minClarity, Types::maxClarity,
                             Types::defaultClarity, SettingsAttributes::sensitivity);
    // The owner shows progress 6 together with the threshold.
    reportRead(ReadStep::clarity, read);

    const auto keys =
        querySetting<QCKeyboardConfig>(QuorvellaneMessageType::MessageTypeKeyboardConfig, "QCKC", outcome);
    if (!keys)
        return outcome;
    read.outputKeys.shortKey = Types::keyForCode(keys->shortKeyCode()).value_or(Types::OutputKey::Space);
    read.outputKeys.longKey = Types::keyForCode(keys->longKeyCode()).value_or(Types::OutputKey::Enter);
    read.outputKeys.directKey = read.outputKeys.longKey;
    reportRead(ReadStep::shortKey, read);
    reportRead(ReadStep::longKey, read);
    return outcome;
}
