// Reading the settings the device stores and turning them into the model.
#include "QuorvellaneSwitch.h"

#include "DecimalText.h"
#include "DiagnosticLog.h"
#include "HumDurationUnit.h"
#include "QCHumDuration.h"
#include "QCHumThresholds.h"
#include "QCKeyboardConfig.h"
#include "QCOutputPath.h"
#include "QCProtocolSelect.h"
#include "QuorvellaneMessageType.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char* const transactionErrorText = "Invalid message received from server.\n\n(Error code: QC/TC)";

std::string timeoutText(const char* step) {
    return std::string("Response timeout (Error code: ") + step + "/TO)";
}

std::string invalidText(const char* step) {
    return std::string("Invalid response from dongle (Error code: ") + step + "/IV)";
}

// A value the device holds, as a person reads it: two decimals like the settings file, or the
// short form for a value too large or not a number.
std::string deviceValueText(float value) {
    if (std::isfinite(value) && std::fabs(value) < 1e6f)
        return SettingsTextConversion::formatNumber(value);
    return DecimalText::of(value);
}

// The value in [low, high], or fallback when it is not a number; a changed value gets its line.
float intoRange(float value, float low, float high, float fallback, const char* attribute,
                std::vector<std::string>& notes) {
    const float used = std::isnan(value) ? fallback : std::clamp(value, low, high);
    if (used != value || std::isnan(value)) {
        notes.push_back(std::string(attribute) + " read from the device is " + deviceValueText(value) +
                        ", outside " + SettingsTextConversion::formatNumber(low) + " to " +
                        SettingsTextConversion::formatNumber(high) + "; " +
                        SettingsTextConversion::formatNumber(used) + " is used.");
        DiagnosticLog::line(notes.back());
    }
    return used;
}

} // namespace

std::vector<std::string> QuorvellaneSwitch::readAdjustments() const {
    std::lock_guard lock(_adjustmentsMutex);
    return _readAdjustments;
}

// The device may hold values the wizard cannot show or a settings file cannot carry (a threshold
// that is not a number, a cutoff of hours): they are brought into range, so that what was read can
// always be written back, to this device or another.
float QuorvellaneSwitch::clarityInRange(float fromDevice) {
    std::lock_guard lock(_adjustmentsMutex);
    return intoRange(fromDevice, minClarity, maxClarity, defaultClarity, SettingsAttributes::sensitivity,
                     _readAdjustments);
}

float QuorvellaneSwitch::cutoffInRange(float fromDevice) {
    std::lock_guard lock(_adjustmentsMutex);
    return intoRange(fromDevice, minCutoff, maxCutoff, defaultCutoff, SettingsAttributes::cutoff,
                     _readAdjustments);
}

// One query of the settings read. A raised error also publishes the error state (waiting for it)
// and leaves the QC/TC text; no object and an invalid object leave the step's own texts.
template <typename Answer>
std::shared_ptr<Answer> QuorvellaneSwitch::querySetting(QuorvellaneMessageType type, const char* step) {
    std::shared_ptr<QuorvellaneCommand> answer;
    try {
        answer = queryDevice(rawValue(type));
    } catch (...) {
        _mainQueue.postAndWait([this] { setConnectionState(ConnectionStatus::error); });
        setLastError(transactionErrorText);
        return nullptr;
    }
    if (!answer) {
        setLastError(timeoutText(step));
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<Answer>(answer);
    if (!typed || !typed->valid()) {
        setLastError(invalidText(step));
        return nullptr;
    }
    return typed;
}

bool QuorvellaneSwitch::readSettingsFromDevice() {
    setLastError(std::nullopt);
    {
        std::lock_guard lock(_adjustmentsMutex);
        _readAdjustments.clear();
    }
    if (_connectionStateMirror.load() != ConnectionStatus::connecting) {
        setLastError(std::string(lostConnectionText));
        return false;
    }
    postProgress(3);

    const auto protocol =
        querySetting<QCProtocolSelect>(QuorvellaneMessageType::MessageTypeProtocolSelect, "QCPS");
    if (!protocol)
        return false;
    if (protocol->proto == QCProtocolSelect::CommProtocol::Bluetooth) {
        _mainQueue.post([this] { setOutputPath(OutputPath::BTKeyboard); });
    } else {
        const auto path = querySetting<QCOutputPath>(QuorvellaneMessageType::MessageTypeOutputPath, "QCOP");
        if (!path)
            return false;
        const OutputPath outputPath =
            path->path == QCOutputPath::Output::USB ? OutputPath::USBKeyboard : OutputPath::Switch;
        _mainQueue.post([this, outputPath] { setOutputPath(outputPath); });
    }
    postProgress(4);

    const auto hum = querySetting<QCHumDuration>(QuorvellaneMessageType::MessageTypeHumDuration, "QCHD");
    if (!hum)
        return false;
    using DetectMode = QCHumDuration::DetectMode;
    const DetectMode detect = hum->detect_mode;
    const OutputMode mode =
        detect == DetectMode::DetectModeContinuous ? OutputMode::Direct : OutputMode::LongShort;
    const bool shortOn =
        detect == DetectMode::DetectModeShortOnly || detect == DetectMode::DetectModeShortAndLong;
    const bool longOn =
        detect == DetectMode::DetectModeLongOnly || detect == DetectMode::DetectModeShortAndLong;
    _mainQueue.post([this, mode, shortOn, longOn] {
        setOutputMode(mode);
        setShortEnabled(shortOn);
        setLongEnabled(longOn);
    });
    // By the mode just decoded: the posted change above may not have been made yet.
    if (mode == OutputMode::LongShort) {
        const float cutoff = cutoffInRange(HumDurationUnit::secondsOf(hum->max_short));
        _mainQueue.post([this, cutoff] { setCutoff(cutoff); });
        DiagnosticLog::line("Test: cutoff is " + DecimalText::of(cutoff));
    } else {
        _mainQueue.post([this] { setCutoff(1.0f); });
    }
    postProgress(5);

    const auto thresholds =
        querySetting<QCHumThresholds>(QuorvellaneMessageType::MessageTypeHumThresholds, "QCHT");
    if (!thresholds)
        return false;
    const float clarity = clarityInRange(thresholds->apThreshold);
    _mainQueue.post([this, clarity] {
        setClarity(clarity);
        setReadWriteProgress(6);
    });

    const auto keys =
        querySetting<QCKeyboardConfig>(QuorvellaneMessageType::MessageTypeKeyboardConfig, "QCKC");
    if (!keys)
        return false;
    const OutputKey shortKey = keyForCode(keys->shortKeyCode()).value_or(OutputKey::Space);
    const OutputKey longKey = keyForCode(keys->longKeyCode()).value_or(OutputKey::Enter);
    // Each replacement keeps the other two keys as they are when the change is made, on the GUI
    // thread: the pages may have changed them meanwhile.
    _mainQueue.post([this, shortKey] {
        keyList changed = _outputKeys;
        changed.shortKey = shortKey;
        setOutputKeys(changed);
    });
    _mainQueue.post([this, longKey] {
        keyList changed = _outputKeys;
        changed.longKey = longKey;
        setOutputKeys(changed);
        changed = _outputKeys;
        changed.directKey = longKey;
        setOutputKeys(changed);
    });

    // Kept: nothing clears the flag again; once a read succeeded, programming stays allowed for the
    // rest of the run, also after a later failed connect.
    _isValid.store(true);
    return true;
}
