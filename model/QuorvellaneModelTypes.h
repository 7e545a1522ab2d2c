#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The settings model's enums and key tables. They live apart from the device-control object so
// that the settings file can use them without the device layer; QuorvellaneSwitch inherits them,
// so they read as QuorvellaneSwitch::OutputPath and so on.
struct QuorvellaneModelTypes {
    // Where a hum goes: a relay on the switch jacks, keystrokes over the USB keyboard link, or
    // keystrokes over Bluetooth.
    enum class OutputPath { Switch, USBKeyboard, BTKeyboard };
    // One output for any hum, or separate outputs for short and long hums.
    enum class OutputMode { Direct, LongShort };
    enum class ConnectionStatus { idle, connecting, connected, disconnected, writing, error };
    enum class PollingState { none, clarity, duration };

    // The selectable keystrokes, in the order the key pickers show them.
    enum class OutputKey {
        Space,
        Enter,
        Tab,
        ShiftTab,
        Num0,
        Num1,
        Num2,
        Num3,
        Num4,
        Tilde1,
        Tilde2,
        Tilde3,
        Tilde4,
        UpArrow,
        DownArrow,
        LeftArrow,
        RightArrow,
        F1,
        F2,
        F3,
        F4,
        F5,
        F6,
        F7,
        F8,
        F9,
        F10,
        F11,
        F12,
    };
    static constexpr int outputKeyCount = 29;

    // The keys of the keyboard paths: the one key of direct mode, and the keys of a short and a
    // long hum in long/short mode. Read and written as a whole.
    struct keyList {
        OutputKey directKey = OutputKey::F1;
        OutputKey shortKey = OutputKey::Space;
        OutputKey longKey = OutputKey::Enter;
        friend bool operator==(const keyList&, const keyList&) = default;
    };

    static constexpr std::array<OutputPath, 3> allOutputPaths{OutputPath::Switch, OutputPath::USBKeyboard,
                                                              OutputPath::BTKeyboard};
    static constexpr std::array<OutputMode, 2> allOutputModes{OutputMode::Direct, OutputMode::LongShort};

    // A key code holds up to two keystrokes, most significant byte first: first modifier, first
    // key, second modifier, second key. Key bytes are USB HID usage codes; modifier 0x02 is left
    // Shift. The tables are built once, on first use, and are safe to use from any thread.
    static uint32_t keyCode(OutputKey key);
    static const std::string& keyDisplayString(OutputKey key);
    static const std::vector<OutputKey>& keyDisplayOrder();

    // Inverse look-ups: no value for a code or text that no key has.
    static std::optional<OutputKey> keyForCode(uint32_t code);
    static std::optional<OutputKey> keyForDisplayString(const std::string& text);

    static int ordinal(OutputKey key) { return static_cast<int>(key); }

    // The values the wizard can show and the device can be given: the clarity threshold on the
    // settings file's 0-1 scale and the short/long cutoff in seconds. A settings file with a value
    // outside is refused; a value read from the device is clamped into the range.
    static constexpr float minClarity = 0.0f;
    static constexpr float maxClarity = 1.0f;
    static constexpr float minCutoff = 0.1f;
    static constexpr float maxCutoff = 3.0f;
    // The model's values before anything is read or loaded.
    static constexpr float defaultClarity = 0.5f;
    static constexpr float defaultCutoff = 1.5f;
    // How finely the wizard sets them: the clarity threshold in hundredths of the file's scale, the
    // cutoff in twentieths of a second. The pages show clarity on a 0-10 scale, the file's value
    // times `clarityPageFactor`, and seconds as they are.
    static constexpr int clarityStepsPerUnit = 100;
    static constexpr int cutoffStepsPerSecond = 20;
    static constexpr int clarityPageFactor = 10;

    // Case names, as the diagnostic lines and the settings file spell them.
    static const char* name(ConnectionStatus state);
    static const char* name(PollingState state);
    static const char* name(OutputPath path);
    static const char* name(OutputMode mode);
};
