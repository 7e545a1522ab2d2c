// A switch user's scanning choices as the user's settings keep them: what a store gives back
// (defaults, values brought into range, the keys), the keys' matching, and the command line's
// choice for one run over what is kept.
#include "ScanPreferences.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>

using namespace std::chrono_literals;

// Read by GoogleTest where settings differ.
void PrintTo(const ScanSettings& s, std::ostream* out) {
    *out << "{method " << static_cast<int>(s.method) << ", interval " << s.interval.count() << " ms, extra "
         << s.firstItemExtraPercent << " %, loops " << s.loops << ", acceptance " << s.acceptance.count()
         << " ms, repeats " << s.ignoreRepeats.count() << " ms}";
}
// Has to stay outside the unnamed namespace below: GoogleTest finds a PrintTo through the
// namespace of its argument's type. The keys appear under the names the panel shows, so
// Qt::Key_Return reads "Enter" in a failure message.
void PrintTo(const SwitchKeys& k, std::ostream* out) {
    *out << "{" << ScanPreferences::keyName(k.first).toStdString() << ", "
         << ScanPreferences::keyName(k.second).toStdString() << "}";
}

namespace {

// A settings file of the test's own, read back through a fresh QSettings each time, so that what
// is compared went through the file.
class ScanPreferencesStore : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test's body, so no test goes on
    // without a folder to write in.
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

    // The same file at each call, so separate QSettings objects made from it share one set of
    // values within a test.
    QString path() const { return _dir.filePath(QStringLiteral("scanning.ini")); }
    // The caller owns the object. QSettings objects on the same file see each other's changes at
    // once within a process, so a temporary such as store()->clear() takes effect for the next
    // store that is opened.
    std::unique_ptr<QSettings> store() const {
        return std::make_unique<QSettings>(path(), QSettings::IniFormat);
    }
    // Puts the group in front of the key, so the tables below give bare names: "loops" is written
    // as "Scanning/loops". One key is written per call and the others stay as they were, which is
    // why the loops clear the store first.
    void write(const QString& key, const QVariant& value) const {
        auto s = store();
        s->setValue(QStringLiteral("Scanning/") + key, value);
        s->sync();
    }
    ScanPreferences loaded() const { return ScanPreferences::load(*store()); }

private:
    // Removes the folder and the file at the end of the test. GoogleTest builds a new fixture for
    // each test, so each one starts with no settings at all.
    QTemporaryDir _dir;
};

// Builds a value field by field without bringing anything into range: a number that is out of
// range or off its step goes into the result as it is. The order of the arguments matters, as
// neighbours of the same type can be swapped without the compiler noticing.
ScanPreferences preferences(ScanMethod method, std::chrono::milliseconds interval, int extra, int loops,
                            std::chrono::milliseconds acceptance, std::chrono::milliseconds repeats,
                            int first, int second) {
    ScanPreferences p;
    p.settings.method = method;
    p.settings.interval = interval;
    p.settings.firstItemExtraPercent = extra;
    p.settings.loops = loops;
    p.settings.acceptance = acceptance;
    p.settings.ignoreRepeats = repeats;
    p.keys = SwitchKeys{first, second};
    return p;
}

TEST_F(ScanPreferencesStore, AnEmptyStoreGivesTheDefaults) {
    // Nothing has been written yet, so there is not even a file to read. The comparison with
    // ScanPreferences{} ties loading to the type's own defaults; the numbers after it pin those
    // defaults, which the first check would let change unnoticed.
    const ScanPreferences kept = loaded();
    EXPECT_EQ(kept, ScanPreferences{});
    EXPECT_EQ(kept.settings.method, ScanMethod::off);
    EXPECT_EQ(kept.settings.interval, 1500ms);
    EXPECT_EQ(kept.settings.firstItemExtraPercent, 50);
    EXPECT_EQ(kept.settings.loops, 3);
    EXPECT_EQ(kept.settings.acceptance, 100ms);
    EXPECT_EQ(kept.settings.ignoreRepeats, 500ms);
    EXPECT_EQ(kept.keys.first, Qt::Key_Space);
    EXPECT_EQ(kept.keys.second, Qt::Key_Return);
}

TEST_F(ScanPreferencesStore, WhatIsSavedIsLoadedBack) {
    // The first case holds the lower end of each number's range, the second the upper end, and the
    // others lie between. The values have to be on their steps (interval 100 ms, extra time 10 %,
    // acceptance 50 ms, repeats 100 ms): loading rounds to the step, so an interval of 2340 ms
    // would come back as 2300 ms and the comparison would fail.
    const ScanPreferences cases[] = {
        preferences(ScanMethod::oneSwitch, 500ms, 0, 1, 0ms, 0ms, Qt::Key_Return, Qt::Key_Space),
        preferences(ScanMethod::twoSwitches, 5000ms, 200, 5, 1000ms, 2000ms, Qt::Key_F12, Qt::Key_Z),
        preferences(ScanMethod::oneSwitch, 2300ms, 70, 2, 350ms, 1100ms, Qt::Key_Tab, Qt::Key_Backspace),
        preferences(ScanMethod::twoSwitches, 700ms, 150, 4, 50ms, 100ms, Qt::Key_0, Qt::Key_F1),
        preferences(ScanMethod::off, 4900ms, 10, 3, 950ms, 1900ms, Qt::Key_A, Qt::Key_9),
    };
    for (const ScanPreferences& p : cases) {
        {
            auto s = store();
            // Without this, a key that save() left out could still be there from the case before
            // and hide the gap.
            s->clear();
            p.save(*s);
            s->sync();
            // QSettings reports a failed write through its status, not from setValue(), so it is
            // asked after sync() and before anything is read back.
            ASSERT_EQ(s->status(), QSettings::NoError);
        }
        const ScanPreferences back = loaded();
        // The interval differs in each case, so it is enough to tell which one failed.
        const std::string what = "interval " + std::to_string(p.settings.interval.count()) + " ms";
        EXPECT_EQ(back, p) << what;
        // The method and the keys are compared on their own too, so the test does not rest on the
        // comparison of whole ScanPreferences alone.
        EXPECT_EQ(back.settings.method, p.settings.method) << what;
        EXPECT_EQ(back.keys, p.keys) << what;
    }
}

TEST_F(ScanPreferencesStore, TheKeysAreKeptByTheirNamesNotTheirCodes) {
    {
        // The writing store ends with this block, before the checks open stores of their own.
        auto s = store();
        preferences(ScanMethod::oneSwitch, 1500ms, 50, 3, 100ms, 500ms, Qt::Key_F5, Qt::Key_Return).save(*s);
    }
    EXPECT_EQ(store()->value(QStringLiteral("Scanning/switch1Key")).toString(), QStringLiteral("F5"));
    // The stored name is "Return" although keyName() gives "Enter" for the same key. The shown
    // name must not be used for storing: settings already written would no longer match.
    EXPECT_EQ(store()->value(QStringLiteral("Scanning/switch2Key")).toString(), QStringLiteral("Return"));
    // The same word that ScanStart::methodNamed() takes for this method.
    EXPECT_EQ(store()->value(QStringLiteral("Scanning/method")).toString(), QStringLiteral("one"));
}

// One stored value and the complete settings expected from it, so a value that also disturbs
// another field is noticed.
struct KeptValue {
    const char* key;
    QVariant value;
    ScanSettings expected;
};

// Starts from the defaults, so a row names just the field that should differ. It takes a plain
// function pointer, which a lambda converts to as long as it captures nothing.
ScanSettings with(void (*change)(ScanSettings&)) {
    ScanSettings s;
    change(s);
    return s;
}

// The bounds have to be applied before a number is narrowed to int. 4294967296 is 2 to the power
// of 32 and would wrap to 0 in 32 bits, and 4294967297 to 1, yet the rows expect the upper ends,
// 200 % and 5 loops. Methods are matched as exact words: "One", " one" and the number 1 all give
// the default, off.
TEST_F(ScanPreferencesStore, ValuesAreBroughtIntoRangeAndWhatIsNoNumberIsTheDefault) {
    // NaN compares false with both ends of a range, so clamping alone would let it through. It has
    // to be recognised as no number and give the default.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Durations are stored in seconds and rounded to the nearest step: 1.234 is 1234 ms and
    // becomes 1200 ms; an acceptance of 0.13 is 130 ms, or 2.6 steps of 50 ms, and becomes 150 ms.
    // A number in text form counts, but with a decimal point: "2.5" gives 2500 ms, "2,5" the
    // default.
    const KeptValue cases[] = {
        {"interval", 0.1, with([](ScanSettings& s) { s.interval = 500ms; })},
        {"interval", 60.0, with([](ScanSettings& s) { s.interval = 5000ms; })},
        {"interval", -3.0, with([](ScanSettings& s) { s.interval = 500ms; })},
        {"interval", 1.234, with([](ScanSettings& s) { s.interval = 1200ms; })},
        {"interval", 1e300, with([](ScanSettings& s) { s.interval = 5000ms; })},
        {"interval", QStringLiteral("2.5"), with([](ScanSettings& s) { s.interval = 2500ms; })},
        {"interval", QStringLiteral("fast"), ScanSettings{}},
        {"interval", QStringLiteral("2,5"), ScanSettings{}},
        {"interval", QStringLiteral(""), ScanSettings{}},
        {"interval", nan, ScanSettings{}},
        {"firstItemExtraPercent", 500, with([](ScanSettings& s) { s.firstItemExtraPercent = 200; })},
        {"firstItemExtraPercent", -20, with([](ScanSettings& s) { s.firstItemExtraPercent = 0; })},
        {"firstItemExtraPercent", 34, with([](ScanSettings& s) { s.firstItemExtraPercent = 30; })},
        {"firstItemExtraPercent", 4294967296.0, with([](ScanSettings& s) { s.firstItemExtraPercent = 200; })},
        {"firstItemExtraPercent", 1e300, with([](ScanSettings& s) { s.firstItemExtraPercent = 200; })},
        {"firstItemExtraPercent", -1e300, with([](ScanSettings& s) { s.firstItemExtraPercent = 0; })},
        {"firstItemExtraPercent", QStringLiteral("half"), ScanSettings{}},
        {"loops", 0, with([](ScanSettings& s) { s.loops = 1; })},
        {"loops", 9, with([](ScanSettings& s) { s.loops = 5; })},
        {"loops", 2.4, with([](ScanSettings& s) { s.loops = 2; })},
        {"loops", 4294967297.0, with([](ScanSettings& s) { s.loops = 5; })},
        {"loops", -1e300, with([](ScanSettings& s) { s.loops = 1; })},
        {"loops", QStringLiteral("many"), ScanSettings{}},
        {"acceptance", 3.0, with([](ScanSettings& s) { s.acceptance = 1000ms; })},
        {"acceptance", -0.5, with([](ScanSettings& s) { s.acceptance = 0ms; })},
        {"acceptance", 0.13, with([](ScanSettings& s) { s.acceptance = 150ms; })},
        {"acceptance", QStringLiteral("short"), ScanSettings{}},
        {"ignoreRepeats", 10.0, with([](ScanSettings& s) { s.ignoreRepeats = 2000ms; })},
        {"ignoreRepeats", -1.0, with([](ScanSettings& s) { s.ignoreRepeats = 0ms; })},
        {"ignoreRepeats", QStringLiteral("never"), ScanSettings{}},
        {"method", QStringLiteral("one"), with([](ScanSettings& s) { s.method = ScanMethod::oneSwitch; })},
        {"method", QStringLiteral("two"), with([](ScanSettings& s) { s.method = ScanMethod::twoSwitches; })},
        {"method", QStringLiteral("off"), ScanSettings{}},
        {"method", QStringLiteral("One"), ScanSettings{}},
        {"method", QStringLiteral("three"), ScanSettings{}},
        {"method", QStringLiteral(" one"), ScanSettings{}},
        {"method", 1, ScanSettings{}},
    };
    for (const KeptValue& c : cases) {
        // The rows use different keys, so a value left from the row before would change the
        // settings expected here.
        store()->clear();
        write(QString::fromLatin1(c.key), c.value);
        const ScanPreferences kept = loaded();
        const std::string what = std::string(c.key) + " = " + c.value.toString().toStdString();
        EXPECT_EQ(kept.settings, c.expected) << what;
        // A scanning value that is corrected or refused must leave the switch keys alone.
        EXPECT_EQ(kept.keys, SwitchKeys{}) << what;
    }
}

// The two keys are accepted or refused as a pair. "Tab" with the unknown "Knob" gives Space and
// Return, not Tab and a default. Filling in only the bad half could put both switches on one key:
// a kept second key "Space" beside the default first key is Space twice.
TEST_F(ScanPreferencesStore, KeysThatCannotBeTheTwoSwitchesGiveTheDefaultKeys) {
    // The first two rows are accepted; the second shows that a switch may take the other one's
    // default key. The rest are refused: equal keys, Esc, unknown or empty names, arrows, keys
    // with a modifier and a sequence of two keys.
    const struct {
        const char* first;
        const char* second;
        SwitchKeys expected;
    } cases[] = {
        {"Tab", "F3", SwitchKeys{Qt::Key_Tab, Qt::Key_F3}},
        {"A", "Space", SwitchKeys{Qt::Key_A, Qt::Key_Space}},
        {"Tab", "Tab", SwitchKeys{}},
        {"Return", "Return", SwitchKeys{}},
        {"Esc", "Return", SwitchKeys{}},
        {"Space", "Esc", SwitchKeys{}},
        {"Tab", "Knob", SwitchKeys{}},
        {"Spacebar", "Tab", SwitchKeys{}},
        {"", "Tab", SwitchKeys{}},
        {"Tab", "", SwitchKeys{}},
        {"Left", "Right", SwitchKeys{}},
        {"Ctrl+A", "B", SwitchKeys{}},
        {"Shift+F3", "Tab", SwitchKeys{}},
        {"A, B", "C", SwitchKeys{}},
    };
    for (const auto& c : cases) {
        store()->clear();
        write(QStringLiteral("switch1Key"), QString::fromLatin1(c.first));
        write(QStringLiteral("switch2Key"), QString::fromLatin1(c.second));
        // Loaded after both keys are written, because a single key in the store would be judged
        // together with a missing one.
        const ScanPreferences kept = loaded();
        EXPECT_EQ(kept.keys, c.expected) << c.first << " / " << c.second;
        EXPECT_EQ(kept.settings, ScanSettings{}) << c.first << " / " << c.second;
    }
}

TEST(ScanPreferences, EscIsNeverASwitchKey) {
    EXPECT_FALSE(ScanPreferences::canBeSwitchKey(Qt::Key_Escape));
    EXPECT_FALSE(ScanPreferences::offeredKeys().contains(Qt::Key_Escape));
    EXPECT_TRUE(ScanPreferences::canBeSwitchKey(Qt::Key_Space));
    EXPECT_TRUE(ScanPreferences::canBeSwitchKey(Qt::Key_Return));
    // The default keys lead the list, in the order of the switches. value() gives 0 for a missing
    // entry, so a list that is too short fails the check and does not crash the test.
    EXPECT_EQ(ScanPreferences::offeredKeys().value(0), Qt::Key_Space);
    EXPECT_EQ(ScanPreferences::offeredKeys().value(1), Qt::Key_Return);
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter. The event's
// key comes first and the switch's key second; a keypad Enter is accepted for a switch on Return
// and for no other switch key tried here.
TEST(ScanPreferences, AKeyEventMatchesItsSwitchKeyAndTheKeypadEnterCountsAsEnter) {
    const struct {
        int eventKey;
        int switchKey;
        bool matches;
    } cases[] = {
        {Qt::Key_Return, Qt::Key_Return, true}, {Qt::Key_Enter, Qt::Key_Return, true},
        {Qt::Key_Space, Qt::Key_Return, false}, {Qt::Key_Space, Qt::Key_Space, true},
        {Qt::Key_Enter, Qt::Key_Space, false},  {Qt::Key_Return, Qt::Key_Space, false},
        {Qt::Key_F5, Qt::Key_F5, true},         {Qt::Key_F6, Qt::Key_F5, false},
        {Qt::Key_A, Qt::Key_A, true},           {Qt::Key_Escape, Qt::Key_Return, false},
        {Qt::Key_Enter, Qt::Key_Tab, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanPreferences::matches(c.eventKey, c.switchKey), c.matches)
            << std::hex << c.eventKey << " for " << c.switchKey;
}

TEST(ScanPreferences, KeysHaveTheNamesThePanelShows) {
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_Space), QStringLiteral("Space"));
    // Both Enter codes share one name, in keeping with matches(), which treats the keypad's key as
    // the same switch.
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_Return), QStringLiteral("Enter"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_Enter), QStringLiteral("Enter"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_Tab), QStringLiteral("Tab"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_Backspace), QStringLiteral("Backspace"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_F5), QStringLiteral("F5"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_A), QStringLiteral("A"));
    EXPECT_EQ(ScanPreferences::keyName(Qt::Key_7), QStringLiteral("7"));
}

TEST(ScanStart, TheCommandLineOverridesTheMethodAndTheIntervalAndKeepsTheRest) {
    // Each field differs from its default (1500 ms, 50 %, 3 loops, 100 ms, 500 ms, Space and
    // Return), so a field that was reset and not carried over shows up.
    const ScanPreferences kept =
        preferences(ScanMethod::twoSwitches, 2000ms, 120, 4, 300ms, 900ms, Qt::Key_Tab, Qt::Key_F2);
    // An empty optional means "not given" and keeps the stored choice, while ScanMethod::off is a
    // choice of its own and replaces it. The interval is in seconds and follows the store's rules:
    // 0.2 becomes 500 ms, 12.0 becomes 5000 ms, and 1.26 goes to the nearest step, 1300 ms.
    const struct {
        const char* what;
        ScanStart start;
        ScanMethod method;
        std::chrono::milliseconds interval;
    } cases[] = {
        {"nothing given", ScanStart{}, ScanMethod::twoSwitches, 2000ms},
        {"method", ScanStart{ScanMethod::oneSwitch, std::nullopt, std::nullopt}, ScanMethod::oneSwitch, 2000ms},
        {"off", ScanStart{ScanMethod::off, std::nullopt, std::nullopt}, ScanMethod::off, 2000ms},
        {"interval", ScanStart{std::nullopt, 0.8, std::nullopt}, ScanMethod::twoSwitches, 800ms},
        {"both", ScanStart{ScanMethod::oneSwitch, 3.3, std::nullopt}, ScanMethod::oneSwitch, 3300ms},
        {"interval below", ScanStart{std::nullopt, 0.2, std::nullopt}, ScanMethod::twoSwitches, 500ms},
        {"interval above", ScanStart{ScanMethod::oneSwitch, 12.0, std::nullopt}, ScanMethod::oneSwitch, 5000ms},
        {"interval off its step", ScanStart{std::nullopt, 1.26, std::nullopt}, ScanMethod::twoSwitches, 1300ms},
    };
    for (const auto& c : cases) {
        // The result is a value of its own: kept is const and serves each row unchanged.
        const ScanPreferences run = c.start.appliedTo(kept);
        EXPECT_EQ(run.settings.method, c.method) << c.what;
        EXPECT_EQ(run.settings.interval, c.interval) << c.what;
        EXPECT_EQ(run.settings.firstItemExtraPercent, 120) << c.what;
        EXPECT_EQ(run.settings.loops, 4) << c.what;
        EXPECT_EQ(run.settings.acceptance, 300ms) << c.what;
        EXPECT_EQ(run.settings.ignoreRepeats, 900ms) << c.what;
        EXPECT_EQ(run.keys, kept.keys) << c.what;
    }
}

// An unknown word gives no value, which is not the same as off, so a caller can tell a mistyped
// method from one that was switched off. Loading from the store differs here: there an unknown
// word falls back to the default.
TEST(ScanStart, MethodsAreNamedOneTwoAndOff) {
    EXPECT_EQ(ScanStart::methodNamed(QStringLiteral("one")), ScanMethod::oneSwitch);
    EXPECT_EQ(ScanStart::methodNamed(QStringLiteral("two")), ScanMethod::twoSwitches);
    EXPECT_EQ(ScanStart::methodNamed(QStringLiteral("off")), ScanMethod::off);
    // The match is exact: capitals, digits and a trailing space are refused.
    for (const char* other : {"", "ONE", "Two", "1", "2", "on", "none", "one ", "auto", "step"})
        EXPECT_EQ(ScanStart::methodNamed(QString::fromLatin1(other)), std::nullopt) << '"' << other << '"';
}

} // namespace
