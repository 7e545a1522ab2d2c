#pragma once

#include "ScanSettings.h"

#include <QList>
#include <QString>

#include <optional>

class QSettings;

// What a person who drives the wizard with switches has chosen: the scanning method and its times
// (ScanSettings) and which key of the keyboard is which switch. Switch interfaces send a key such
// as Space or Enter for each of their jacks; Esc is never a switch key, since Esc leaves scanning.
struct SwitchKeys {
    int first = 0x20;        // Qt::Key_Space
    int second = 0x01000004; // Qt::Key_Return

    bool operator==(const SwitchKeys&) const = default;
};

struct ScanPreferences {
    ScanSettings settings;
    SwitchKeys keys;
    // Hum access: the hums the device hears are the switches (see HumAccess), the keys too.
    bool byHum = false;

    bool operator==(const ScanPreferences&) const = default;

    // The keys a switch can be, in the order the panel offers them: Space, Enter, Tab, Backspace,
    // F1–F12, the digits, the letters.
    static const QList<int>& offeredKeys();
    static bool canBeSwitchKey(int key);
    // The key's name as the panel shows it ("Space", "Enter", "F5", "A"), in the shown language.
    static QString keyName(int key);
    // Whether a key event's key is the switch key `switchKey` (the keypad's Enter counts as Enter).
    static bool matches(int eventKey, int switchKey);

    // The preferences kept in the user's settings (the group "Scanning"); a value missing or not
    // valid there is its default, a number outside its range is brought into it. Keys that are the
    // same for both switches, or not switch keys, are the defaults.
    static ScanPreferences load(const QSettings& store);
    void save(QSettings& store) const;
};

// The command line's choice for this run (--switch-access, --scan-interval): it overrides what is
// kept, without changing it.
struct ScanStart {
    std::optional<ScanMethod> method;
    std::optional<double> intervalSeconds;
    // --hum-access one|two: the method, by hum.
    std::optional<bool> byHum;

    ScanPreferences appliedTo(ScanPreferences kept) const;
    // "one", "two" or "off"; none for anything else.
    static std::optional<ScanMethod> methodNamed(const QString& name);
};
