/*
 * Translates output keys to and from their display texts and 32-bit codes, and gives printable
 * names for the status enums. The rows of keyRows are the one source: the first call of tables()
 * builds from them two vectors indexed by enum value and two maps for the way back, and the key
 * functions read only those. The tables do not change afterwards, so references into them stay
 * valid while the program runs. An unknown code or text gives nothing, whereas a key outside the
 * table makes at() throw.
 */
#include "QuorvellaneModelTypes.h"

#include <map>

namespace {

using Key = QuorvellaneModelTypes::OutputKey;

struct KeyRow {
    Key key;
    const char* display;
    uint32_t code;
};

// In display order; every key has exactly one code and one text, and no two keys share either.
constexpr KeyRow keyRows[] = {
    {Key::Space, "Space", 0x002C0000},
    {Key::Enter, "Enter", 0x00280000},
    {Key::Tab, "Tab", 0x002B0000},
    {Key::ShiftTab, "Shift+Tab", 0x022B0000},
    {Key::Num0, "0", 0x00270000},
    {Key::Num1, "1", 0x001E0000},
    {Key::Num2, "2", 0x001F0000},
    {Key::Num3, "3", 0x00200000},
    {Key::Num4, "4", 0x00210000},
    // The second modifier byte 0x80 of the tilde keys goes to the device unchanged.
    {Key::Tilde1, "~1", 0x0235801E},
    {Key::Tilde2, "~2", 0x0235801F},
    {Key::Tilde3, "~3", 0x02358020},
    {Key::Tilde4, "~4", 0x02358021},
    {Key::UpArrow, "[Up Arrow]", 0x00520000},
    {Key::DownArrow, "[Down Arrow]", 0x00510000},
    {Key::LeftArrow, "[Left Arrow]", 0x00500000},
    {Key::RightArrow, "[Right Arrow]", 0x004F0000},
    {Key::F1, "F1", 0x003A0000},
    {Key::F2, "F2", 0x003B0000},
    {Key::F3, "F3", 0x003C0000},
    {Key::F4, "F4", 0x003D0000},
    {Key::F5, "F5", 0x003E0000},
    {Key::F6, "F6", 0x003F0000},
    {Key::F7, "F7", 0x00400000},
    {Key::F8, "F8", 0x00410000},
    {Key::F9, "F9", 0x00420000},
    {Key::F10, "F10", 0x00430000},
    {Key::F11, "F11", 0x00440000},
    {Key::F12, "F12", 0x00450000},
};
// Stops the build when a key is added without a row. It compares counts only, so whoever edits the
// table must see to it that each key has its own row.
static_assert(std::size(keyRows) == QuorvellaneModelTypes::outputKeyCount);

// Only order follows the sequence of the rows. The two vectors go by the numeric value of the key,
// so rows can be moved to change the display order without affecting any lookup.
struct KeyTables {
    std::vector<Key> order;
    std::vector<std::string> displayByOrdinal;
    std::vector<uint32_t> codeByOrdinal;
    std::map<uint32_t, Key> keyByCode;
    std::map<std::string, Key> keyByDisplay;

    KeyTables() {
        // Sized beforehand because the loop writes by index. The enum values must therefore run
        // from 0 to the number of rows minus one; a larger value would write past the end.
        displayByOrdinal.resize(std::size(keyRows));
        codeByOrdinal.resize(std::size(keyRows));
        for (const KeyRow& row : keyRows) {
            const auto i = static_cast<size_t>(row.key);
            order.push_back(row.key);
            displayByOrdinal[i] = row.display;
            codeByOrdinal[i] = row.code;
            // emplace keeps the entry already there, so if two rows shared a code or a text, only
            // the first could be found again.
            keyByCode.emplace(row.code, row.key);
            keyByDisplay.emplace(row.display, row.key);
        }
    }
};

// A function-local static is initialised exactly once, even when first used from two threads.
const KeyTables& tables() {
    static const KeyTables t;
    return t;
}

} // namespace

uint32_t QuorvellaneModelTypes::keyCode(OutputKey key) {
    return tables().codeByOrdinal.at(static_cast<size_t>(key));
}

const std::string& QuorvellaneModelTypes::keyDisplayString(OutputKey key) {
    return tables().displayByOrdinal.at(static_cast<size_t>(key));
}

const std::vector<QuorvellaneModelTypes::OutputKey>& QuorvellaneModelTypes::keyDisplayOrder() {
    return tables().order;
}

std::optional<QuorvellaneModelTypes::OutputKey> QuorvellaneModelTypes::keyForCode(uint32_t code) {
    const auto& map = tables().keyByCode;
    // The whole code must match: 0x002B0000 gives Tab and 0x022B0000 gives ShiftTab, but
    // 0x012B0000 gives nothing.
    if (auto it = map.find(code); it != map.end())
        return it->second;
    return std::nullopt;
}

std::optional<QuorvellaneModelTypes::OutputKey>
QuorvellaneModelTypes::keyForDisplayString(const std::string& text) {
    const auto& map = tables().keyByDisplay;
    // The text must match exactly, with case and brackets: "[Up Arrow]" is found, "Up Arrow" and
    // "tab" are not.
    if (auto it = map.find(text); it != map.end())
        return it->second;
    return std::nullopt;
}

const char* QuorvellaneModelTypes::name(ConnectionStatus state) {
    // Without a default label, compilers can warn when a new enumerator has no case here.
    switch (state) {
    case ConnectionStatus::idle:
        return "idle";
    case ConnectionStatus::connecting:
        return "connecting";
    case ConnectionStatus::connected:
        return "connected";
    case ConnectionStatus::disconnected:
        return "disconnected";
    case ConnectionStatus::writing:
        return "writing";
    case ConnectionStatus::error:
        return "error";
    }
    // Reached only by a value that no case above lists, such as a number cast to the enum.
    return "?";
}

const char* QuorvellaneModelTypes::name(PollingState state) {
    switch (state) {
    case PollingState::none:
        return "none";
    case PollingState::clarity:
        return "clarity";
    case PollingState::duration:
        return "duration";
    }
    return "?";
}

const char* QuorvellaneModelTypes::name(OutputPath path) {
    switch (path) {
    case OutputPath::Switch:
        return "Switch";
    case OutputPath::USBKeyboard:
        return "USBKeyboard";
    case OutputPath::BTKeyboard:
        return "BTKeyboard";
    }
    return "?";
}

const char* QuorvellaneModelTypes::name(OutputMode mode) {
    switch (mode) {
    case OutputMode::Direct:
        return "Direct";
    case OutputMode::LongShort:
        return "LongShort";
    }
    // As in the other overloads, the result is a string literal and never null, so callers can
    // print it without a test and must not free it.
    return "?";
}
