// The switch access panel: it shows the choices it is given, tells every change of a control at
// once with the choices as they then stand, keeps the two switch keys apart, takes its ranges from
// the scanning settings, fits a small screen at a large scale, and speaks German.
#include "ScanSettingsPanel.h"
#include "Translations.h"
#include "WizardDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

using namespace std::chrono_literals;

// GoogleTest finds this through the argument's type, so it stays outside the unnamed namespace. It
// lets a failed comparison of whole preferences show readable values.
void PrintTo(const ScanPreferences& p, std::ostream* out) {
    const ScanSettings& s = p.settings;
    *out << "{method " << static_cast<int>(s.method) << ", interval " << s.interval.count() << " ms, extra "
         << s.firstItemExtraPercent << " %, loops " << s.loops << ", acceptance " << s.acceptance.count()
         << " ms, repeats " << s.ignoreRepeats.count() << " ms, keys "
         << ScanPreferences::keyName(p.keys.first).toStdString() << " and "
         << ScanPreferences::keyName(p.keys.second).toStdString() << "}";
}

namespace {

// Each value set here differs from its default, so a control that was never filled in is noticed.
// The numbers lie on their steps and inside their ranges, which leaves room for a step up or down.
// Hum access keeps its default, off. The tests call this both for what the panel is given and as
// the base of what they expect back.
ScanPreferences chosen() {
    ScanPreferences p;
    p.settings.method = ScanMethod::twoSwitches;
    p.settings.interval = 2300ms;
    p.settings.firstItemExtraPercent = 120;
    p.settings.loops = 4;
    p.settings.acceptance = 250ms;
    p.settings.ignoreRepeats = 1100ms;
    p.keys = SwitchKeys{Qt::Key_Tab, Qt::Key_F5};
    return p;
}

// The controls are public: the table of changes reaches them from its lambdas.
class ScanSettingsPanelTest : public ::testing::Test {
public:
    // Installed translations hold for the whole application, not for one panel. Taking them out
    // here, even after a test that stopped early, keeps German texts from reaching the next test,
    // which looks for the radio buttons by their English text.
    ~ScanSettingsPanelTest() override { Translations::uninstall(); }

    // Replaces the panel made before, if there is one, and deletes it. Pointers and references to
    // the old panel or its controls must not be used afterwards; the accessors below look the
    // controls up anew at each call for that reason.
    ScanSettingsPanel& make(const ScanPreferences& shown = {}) {
        _panel = std::make_unique<ScanSettingsPanel>(shown, &_window);
        return *_panel;
    }
    // Valid only after make(): until then there is no panel to refer to.
    ScanSettingsPanel& panel() { return *_panel; }

    // Finds a control by object name and type. The names do not change with the language, so these
    // accessors work for the German panel too. ASSERT_ needs a function that returns void, so a
    // missing control is recorded as a failure and comes back as null.
    template <typename T> T* control(const char* name) {
        T* found = _panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Finds a button by its visible text, so it works for the English panel and not for a
    // translated one. As with control(), a missing button is recorded and null is returned.
    QRadioButton* radio(const QString& text) {
        for (QRadioButton* r : _panel->findChildren<QRadioButton*>())
            if (r->text() == text)
                return r;
        ADD_FAILURE() << "no radio button " << text.toStdString();
        return nullptr;
    }
    QRadioButton* off() { return radio(QStringLiteral("Off")); }
    QRadioButton* oneSwitch() { return radio(QStringLiteral("One switch: the highlight moves by itself")); }
    QRadioButton* twoSwitches() {
        return radio(QStringLiteral("Two switches: switch 1 moves, switch 2 selects"));
    }
    QDoubleSpinBox* interval() { return control<QDoubleSpinBox>("scanInterval"); }
    QSpinBox* extra() { return control<QSpinBox>("firstItemExtra"); }
    QSpinBox* loops() { return control<QSpinBox>("loops"); }
    QDoubleSpinBox* acceptance() { return control<QDoubleSpinBox>("acceptance"); }
    QDoubleSpinBox* repeats() { return control<QDoubleSpinBox>("ignoreRepeats"); }
    QComboBox* firstKey() { return control<QComboBox>("switch1Key"); }
    QComboBox* secondKey() { return control<QComboBox>("switch2Key"); }
    QCheckBox* byHum() { return control<QCheckBox>("byHum"); }
    QDoubleSpinBox* humLevel() { return control<QDoubleSpinBox>("humLevel"); }
    QLabel* humLevelUnknown() { return control<QLabel>("humLevelUnknown"); }

    // Declared before _panel so that it is destroyed after it. The window is the panel's parent
    // and would delete a panel that still existed, and the unique_ptr would then delete it a
    // second time.
    QMainWindow _window;
    std::unique_ptr<ScanSettingsPanel> _panel;
};

// The items carry the Qt key code as their data, so the choice does not depend on the shown name.
// Setting the index from code emits the change of index but not activated(), so the panel has to
// listen to the former. The ASSERT_ leaves this helper only; the calling test goes on.
void chooseKey(QComboBox* box, int key) {
    const int index = box->findData(key);
    ASSERT_GE(index, 0) << key;
    box->setCurrentIndex(index);
}

TEST_F(ScanSettingsPanelTest, ShowsTheChoicesItIsGiven) {
    const ScanPreferences given = chosen();
    make(given);
    EXPECT_TRUE(twoSwitches()->isChecked());
    EXPECT_FALSE(oneSwitch()->isChecked());
    EXPECT_FALSE(off()->isChecked());
    EXPECT_DOUBLE_EQ(interval()->value(), 2.3);
    // text() includes the unit and the fixed number of decimals, which value() does not show.
    EXPECT_EQ(interval()->text(), QStringLiteral("2.3 s"));
    EXPECT_EQ(extra()->value(), 120);
    EXPECT_EQ(extra()->text(), QStringLiteral("120 %"));
    EXPECT_EQ(loops()->value(), 4);
    EXPECT_EQ(acceptance()->text(), QStringLiteral("0.25 s"));
    EXPECT_EQ(repeats()->text(), QStringLiteral("1.1 s"));
    EXPECT_EQ(firstKey()->currentText(), QStringLiteral("Tab"));
    EXPECT_EQ(secondKey()->currentText(), QStringLiteral("F5"));
    // The whole value has to survive the way through the controls, including milliseconds shown as
    // seconds: 250 ms is 0.25 in the box and must come back as 250.
    EXPECT_EQ(panel().preferences(), given);

    // A second panel with the defaults shows that the first one's values came from its argument.
    make(ScanPreferences{});
    EXPECT_TRUE(off()->isChecked());
    EXPECT_EQ(interval()->text(), QStringLiteral("1.5 s"));
    EXPECT_EQ(firstKey()->currentText(), QStringLiteral("Space"));
    EXPECT_EQ(secondKey()->currentText(), QStringLiteral("Enter"));
    EXPECT_EQ(panel().preferences(), ScanPreferences{});
}

// One row of the table below: act works a control through the fixture, and expect makes the same
// change to a copy of chosen().
struct ControlChange {
    const char* what;
    std::function<void(ScanSettingsPanelTest&)> act;
    std::function<void(ScanPreferences&)> expect;
};

class ScanSettingsPanelChange : public ScanSettingsPanelTest {
public:
    // Runs one row on a panel of its own, so no row builds on the change made by another.
    void run(const ControlChange& c) {
        SCOPED_TRACE(c.what);
        make(chosen());
        // Attached once the panel is filled, so only what act causes is counted.
        QSignalSpy spy(&panel(), &ScanSettingsPanel::preferencesChanged);
        c.act(*this);
        ScanPreferences expected = chosen();
        c.expect(expected);
        // Exactly one signal for one change, even where several widgets react: choosing another
        // radio button switches one off and another on. It is an ASSERT_ because the next line
        // reads the first signal.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<ScanPreferences>(), expected);
        // The signal and the panel's own answer have to agree, so it makes no difference which of
        // them an owner reads.
        EXPECT_EQ(panel().preferences(), expected);
    }
};

TEST_F(ScanSettingsPanelChange, EveryControlTellsItsChangeAtOnce) {
    // The step rows start from chosen(): 2300 ms goes to 2400 or 2200, 120 % to 130 %, 250 ms of
    // acceptance to 300 and 1100 ms of repeats to 1000. An acceptance of 0.13 s lies between steps
    // and is told as 150 ms. The check box is clicked near its corner because it reacts on its box
    // and text, and its middle can lie beyond them.
    const ControlChange cases[] = {
        {"one switch", [](auto& t) { QTest::mouseClick(t.oneSwitch(), Qt::LeftButton); },
         [](ScanPreferences& p) { p.settings.method = ScanMethod::oneSwitch; }},
        {"off", [](auto& t) { t.off()->setChecked(true); },
         [](ScanPreferences& p) { p.settings.method = ScanMethod::off; }},
        {"interval", [](auto& t) { t.interval()->setValue(4.0); },
         [](ScanPreferences& p) { p.settings.interval = 4000ms; }},
        {"interval a step up", [](auto& t) { QTest::keyClick(t.interval(), Qt::Key_Up); },
         [](ScanPreferences& p) { p.settings.interval = 2400ms; }},
        {"interval a step down", [](auto& t) { t.interval()->stepDown(); },
         [](ScanPreferences& p) { p.settings.interval = 2200ms; }},
        {"extra time", [](auto& t) { t.extra()->setValue(0); },
         [](ScanPreferences& p) { p.settings.firstItemExtraPercent = 0; }},
        {"extra time a step up", [](auto& t) { t.extra()->stepUp(); },
         [](ScanPreferences& p) { p.settings.firstItemExtraPercent = 130; }},
        {"rounds", [](auto& t) { t.loops()->setValue(1); }, [](ScanPreferences& p) { p.settings.loops = 1; }},
        {"acceptance", [](auto& t) { t.acceptance()->setValue(1.0); },
         [](ScanPreferences& p) { p.settings.acceptance = 1000ms; }},
        {"acceptance a step up", [](auto& t) { t.acceptance()->stepUp(); },
         [](ScanPreferences& p) { p.settings.acceptance = 300ms; }},
        {"acceptance between steps", [](auto& t) { t.acceptance()->setValue(0.13); },
         [](ScanPreferences& p) { p.settings.acceptance = 150ms; }},
        {"repeats", [](auto& t) { t.repeats()->setValue(0.0); },
         [](ScanPreferences& p) { p.settings.ignoreRepeats = 0ms; }},
        {"repeats a step down", [](auto& t) { QTest::keyClick(t.repeats(), Qt::Key_Down); },
         [](ScanPreferences& p) { p.settings.ignoreRepeats = 1000ms; }},
        {"switch 1 key", [](auto& t) { chooseKey(t.firstKey(), Qt::Key_Space); },
         [](ScanPreferences& p) { p.keys.first = Qt::Key_Space; }},
        {"switch 2 key", [](auto& t) { chooseKey(t.secondKey(), Qt::Key_Z); },
         [](ScanPreferences& p) { p.keys.second = Qt::Key_Z; }},
        {"hums are the switches", [](auto& t) { QTest::mouseClick(t.byHum(), Qt::LeftButton, {}, QPoint(8, 8)); },
         [](ScanPreferences& p) { p.byHum = true; }},
        {"hums are the switches by Space", [](auto& t) { QTest::keyClick(t.byHum(), Qt::Key_Space); },
         [](ScanPreferences& p) { p.byHum = true; }},
    };
    for (const ControlChange& c : cases)
        run(c);
}

TEST_F(ScanSettingsPanelTest, ATypedIntervalCountsWhenItIsEnteredNotAtEachKey) {
    make(chosen());
    QSignalSpy spy(&panel(), &ScanSettingsPanel::preferencesChanged);
    interval()->setFocus();
    // The typed text has to replace the old value and not be added to it.
    interval()->selectAll();
    QTest::keyClicks(interval(), QStringLiteral("3.4"));
    // With keyboard tracking on, the box would report on the way, 3 s after the first key for
    // instance, and a half-typed number would already count as the interval.
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(interval(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<ScanPreferences>().settings.interval, 3400ms);
}

// With two decimals the box could show 0.13 as it is. The panel puts the rounded value back into
// the box, so what is read there is what is used: 130 ms is nearest to 150 ms in steps of 50.
TEST_F(ScanSettingsPanelTest, AValueBetweenStepsIsShownAsTheStepItCountsAs) {
    make(chosen());
    acceptance()->setValue(0.13);
    EXPECT_EQ(acceptance()->text(), QStringLiteral("0.15 s"));
}

// The default keys are Space and Enter. When switch 1 takes Enter, switch 2 gets the Space that
// switch 1 gives up, so the switches never share a key. A free key such as A leaves the other
// switch as it was.
TEST_F(ScanSettingsPanelTest, ChoosingTheOtherSwitchsKeySwapsTheKeys) {
    const struct {
        const char* what;
        bool firstSwitch;
        int key;
        SwitchKeys expected;
    } cases[] = {
        {"switch 1 takes Enter", true, Qt::Key_Return, SwitchKeys{Qt::Key_Return, Qt::Key_Space}},
        {"switch 2 takes Space", false, Qt::Key_Space, SwitchKeys{Qt::Key_Return, Qt::Key_Space}},
        {"switch 1 takes another key", true, Qt::Key_A, SwitchKeys{Qt::Key_A, Qt::Key_Return}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the default keys; the expected pairs depend on what the other
        // switch held before.
        make(ScanPreferences{});
        QSignalSpy spy(&panel(), &ScanSettingsPanel::preferencesChanged);
        chooseKey(c.firstSwitch ? firstKey() : secondKey(), c.key);
        // A swap changes both boxes but is told once, with the finished pair. A signal between the
        // two changes would carry the same key twice.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<ScanPreferences>().keys, c.expected);
        EXPECT_EQ(panel().preferences().keys, c.expected);
        EXPECT_EQ(firstKey()->currentData().toInt(), c.expected.first);
        EXPECT_EQ(secondKey()->currentData().toInt(), c.expected.second);
        EXPECT_NE(firstKey()->currentText(), secondKey()->currentText());
    }
}

// Values set by the owner are shown silently. Were they told, an owner that answers
// preferencesChanged by showing the new choices would be called back for its own update.
TEST_F(ScanSettingsPanelTest, ShowingOtherChoicesTellsNothing) {
    make(ScanPreferences{});
    QSignalSpy spy(&panel(), &ScanSettingsPanel::preferencesChanged);
    // This moves the method, the numbers and both keys away from the defaults at once, so a
    // control that is not kept quiet would be counted.
    panel().setPreferences(chosen());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel().preferences(), chosen());
    EXPECT_TRUE(twoSwitches()->isChecked());
    EXPECT_EQ(secondKey()->currentText(), QStringLiteral("F5"));
    panel().setPreferences(ScanPreferences{});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel().preferences(), ScanPreferences{});
    EXPECT_TRUE(off()->isChecked());
}

TEST_F(ScanSettingsPanelTest, TheRangesAndStepsAreThoseOfTheScanningSettings) {
    make();
    // The decimals have to suit the step: 100 ms is 0.1 s and needs one, 50 ms of acceptance is
    // 0.05 s and needs two. With one decimal, a step of 0.05 could not be held.
    const struct {
        QDoubleSpinBox* box;
        ScanDurationRange range;
        int decimals;
    } times[] = {{interval(), ScanRanges::interval, 1},
                 {acceptance(), ScanRanges::acceptance, 2},
                 {repeats(), ScanRanges::ignoreRepeats, 1}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.box->accessibleName().toStdString());
        // The boxes count in seconds and the ranges in milliseconds, hence the factor of 1000.
        EXPECT_DOUBLE_EQ(t.box->minimum() * 1000, static_cast<double>(t.range.minimum.count()));
        EXPECT_DOUBLE_EQ(t.box->maximum() * 1000, static_cast<double>(t.range.maximum.count()));
        EXPECT_DOUBLE_EQ(t.box->singleStep() * 1000, static_cast<double>(t.range.step.count()));
        EXPECT_EQ(t.box->decimals(), t.decimals);
        EXPECT_EQ(t.box->suffix(), QStringLiteral(" s"));
        EXPECT_FALSE(t.box->keyboardTracking());
    }
    const struct {
        QSpinBox* box;
        ScanCountRange range;
    } counts[] = {{extra(), ScanRanges::firstItemExtraPercent}, {loops(), ScanRanges::loops}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.box->accessibleName().toStdString());
        EXPECT_EQ(c.box->minimum(), c.range.minimum);
        EXPECT_EQ(c.box->maximum(), c.range.maximum);
        EXPECT_EQ(c.box->singleStep(), c.range.step);
        EXPECT_FALSE(c.box->keyboardTracking());
    }
    EXPECT_EQ(extra()->suffix(), QStringLiteral(" %"));
    for (QComboBox* box : {firstKey(), secondKey()}) {
        // Checked fatally because the loop uses the box's index to read offeredKeys(), which has
        // to be as long.
        ASSERT_EQ(box->count(), ScanPreferences::offeredKeys().size());
        for (int i = 0; i < box->count(); ++i) {
            // Both boxes offer the full list in the same order, including the key the other switch
            // has now; choosing that one swaps the keys.
            EXPECT_EQ(box->itemData(i).toInt(), ScanPreferences::offeredKeys().at(i));
            EXPECT_EQ(box->itemText(i), ScanPreferences::keyName(ScanPreferences::offeredKeys().at(i)));
        }
    }
}

TEST_F(ScanSettingsPanelTest, EveryControlHasItsLabelAndNameInFocusOrder) {
    make();
    // The order in which Tab should reach the controls. names runs parallel to it for the first
    // twelve; the Close button comes last, has no entry there and is checked by its text at the
    // end.
    QWidget* const expected[] = {off(),      oneSwitch(), twoSwitches(), interval(),
                                 extra(),    loops(),     acceptance(),  repeats(),
                                 firstKey(), secondKey(), byHum(),       humLevel(),
                                 panel().closeButton()};
    const char* const names[] = {"Off",
                                 "One switch: the highlight moves by itself",
                                 "Two switches: switch 1 moves, switch 2 selects",
                                 "Scan interval",
                                 "Extra time on the first item",
                                 "Rounds before pausing",
                                 "Acceptance time",
                                 "Ignore repeats",
                                 "Switch 1 key",
                                 "Switch 2 key",
                                 "Hum access: my hums are the switches",
                                 "Hum level"};
    // The panel's focus chain, with what does not take the focus by Tab left out.
    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring, so the walk starts at the first control and ends when it comes
    // round to it again. The test sits at the end of the loop because start and end are the same
    // widget.
    QWidget* w = off();
    do {
        // The line edit inside a spin box is part of that box and not a stop of its own.
        // Visibility is not asked: the panel has not been shown, and the hum level is expected in
        // the chain although it is hidden while keys are the switches.
        if ((w->focusPolicy() & Qt::TabFocus) && (w == panel().closeButton() || panel().isAncestorOf(w)) &&
            !qobject_cast<QLineEdit*>(w))
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != off());
    // The lengths must agree before the chain is compared entry by entry.
    ASSERT_EQ(chain.size(), std::size(expected));
    for (std::size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i], expected[i]) << i;

    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(expected[i]->accessibleName(), QString::fromUtf8(names[i]));
        if (qobject_cast<QRadioButton*>(expected[i]) || qobject_cast<QCheckBox*>(expected[i]))
            continue; // its own text is its label
        // Exactly one label must belong to the control, with the same words as its accessible
        // name, so that what is seen and what a screen reader says do not drift apart.
        int buddies = 0;
        for (QLabel* label : panel().findChildren<QLabel*>())
            if (label->buddy() == expected[i]) {
                ++buddies;
                EXPECT_EQ(label->text(), QString::fromUtf8(names[i]));
            }
        EXPECT_EQ(buddies, 1);
    }
    EXPECT_EQ(panel().closeButton()->text(), QStringLiteral("Close"));
}

// Whether hums are the switches is shown and kept through a change of any other control: a helper
// who sets the interval leaves hum access on.
TEST_F(ScanSettingsPanelTest, HumAccessIsShownAndKeptThroughOtherChanges) {
    ScanPreferences given = chosen();
    given.byHum = true;
    make(given);
    EXPECT_TRUE(byHum()->isChecked());
    EXPECT_EQ(panel().preferences(), given);
    QSignalSpy spy(&panel(), &ScanSettingsPanel::preferencesChanged);
    interval()->setValue(3.0);
    // A is not the other switch's key, so nothing is swapped and this is the second of the two
    // signals counted next.
    chooseKey(firstKey(), Qt::Key_A);
    ASSERT_EQ(spy.count(), 2);
    // Each signal carries the complete preferences, so an owner that stores what it is told would
    // lose hum access if byHum were missing from one of them.
    for (const QList<QVariant>& told : spy)
        EXPECT_TRUE(told.at(0).value<ScanPreferences>().byHum);
    byHum()->click();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FALSE(spy.at(2).at(0).value<ScanPreferences>().byHum);
    // The tick comes back because the owner shows it, and the count stays at three.
    panel().setPreferences(given);
    EXPECT_EQ(spy.count(), 3) << "shown, not told";
    EXPECT_TRUE(byHum()->isChecked());
}

// The hum level is there while hums are the switches: 0.5 to 9.5 in steps of 0.1, on the pages'
// clarity scale; a note says when it is not known yet.
TEST_F(ScanSettingsPanelTest, TheHumLevelIsOfferedWhileHumsAreTheSwitches) {
    make(chosen());
    EXPECT_DOUBLE_EQ(humLevel()->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(humLevel()->maximum(), 9.5);
    EXPECT_DOUBLE_EQ(humLevel()->singleStep(), 0.1);
    EXPECT_EQ(humLevel()->decimals(), 1);
    EXPECT_FALSE(humLevel()->keyboardTracking());
    // Whether the level is shown follows byHum alone. The note needs both: hums as the switches
    // and no level. A level known while keys are the switches stays out of sight.
    const struct {
        const char* what;
        bool byHum;
        std::optional<double> level;
        bool levelShown, noteShown;
    } cases[] = {
        {"keys", false, std::nullopt, false, false},
        {"keys, a level known", false, 4.0, false, false},
        {"hums, no level yet", true, std::nullopt, true, true},
        {"hums, a level known", true, 4.0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanPreferences given = chosen();
        given.byHum = c.byHum;
        make(given);
        // The level reaches the panel by a call of its own and is not part of the preferences.
        panel().setHumLevel(c.level);
        // isHidden() is asked because the panel is never opened here. isVisible() would be false
        // for each control of an unshown window, while isHidden() tells what the panel decided.
        EXPECT_EQ(!humLevel()->isHidden(), c.levelShown);
        EXPECT_EQ(!humLevelUnknown()->isHidden(), c.noteShown);
        EXPECT_EQ(humLevelUnknown()->text(), ScanSettingsPanel::humLevelUnknownText());
        if (c.level) {
            // Holds for the hidden box too: a level given while keys are the switches is already
            // in place when hum access is turned on.
            EXPECT_EQ(humLevel()->text(), QStringLiteral("4.0"));
        }
    }
    // Ticked by a helper, the level comes into view.
    make(chosen());
    // No new call to setHumLevel() is needed; the tick itself brings the level in and takes it out
    // again.
    byHum()->click();
    EXPECT_FALSE(humLevel()->isHidden());
    byHum()->click();
    EXPECT_TRUE(humLevel()->isHidden());
}

// A hum level set by the keyboard is told as the level chosen, not as a scanning choice; one shown
// by the owner is not told.
TEST_F(ScanSettingsPanelTest, AHumLevelSetByTheKeyboardIsToldAsTheLevelChosen) {
    ScanPreferences given = chosen();
    given.byHum = true;
    make(given);
    // Two spies, so that a level is seen to use its own signal and to leave the one for
    // preferences alone.
    QSignalSpy levels(&panel(), &ScanSettingsPanel::humLevelChosen);
    QSignalSpy choices(&panel(), &ScanSettingsPanel::preferencesChanged);
    // Shown by the owner: no signal, but the note goes because a level is now known.
    panel().setHumLevel(5.2);
    EXPECT_EQ(levels.count(), 0);
    EXPECT_TRUE(humLevelUnknown()->isHidden());
    QTest::keyClick(humLevel(), Qt::Key_Up);
    ASSERT_EQ(levels.count(), 1);
    // One step of 0.1 up from 5.2. Tenths have no exact binary form, so the result is compared
    // with a tolerance.
    EXPECT_NEAR(levels.at(0).at(0).toDouble(), 5.3, 1e-9);
    QTest::keyClick(humLevel(), Qt::Key_Down);
    QTest::keyClick(humLevel(), Qt::Key_Down);
    // Two steps down from 5.3 pass 5.2 and end at 5.1. Each step is told, and the third signal
    // carries the last value.
    ASSERT_EQ(levels.count(), 3);
    EXPECT_NEAR(levels.at(2).at(0).toDouble(), 5.1, 1e-9);
    // Typed, it counts once it is entered.
    humLevel()->setFocus();
    humLevel()->selectAll();
    QTest::keyClicks(humLevel(), QStringLiteral("7.4"));
    // Still three: the typed digits wait for Return, as they do for the interval.
    EXPECT_EQ(levels.count(), 3);
    QTest::keyClick(humLevel(), Qt::Key_Return);
    ASSERT_EQ(levels.count(), 4);
    EXPECT_NEAR(levels.at(3).at(0).toDouble(), 7.4, 1e-9);
    EXPECT_EQ(choices.count(), 0);
    // Set by hand where none was known: the note goes.
    make(given);
    panel().setHumLevel(std::nullopt);
    ASSERT_FALSE(humLevelUnknown()->isHidden());
    // stepBy() stands in for the arrow key. The note has to go by the panel's own doing, as
    // nothing calls setHumLevel() in between.
    humLevel()->stepBy(1);
    EXPECT_TRUE(humLevelUnknown()->isHidden());
}

TEST_F(ScanSettingsPanelTest, ItIsAWindowModalPanelThatCloseAndEscClose) {
    // The panel is modal to its parent window, so that window is on screen before the panel opens.
    _window.show();
    make();
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Switch Access"));
    EXPECT_EQ(panel().windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel().closeButton()->isDefault());
    QSignalSpy finished(&panel(), &QDialog::finished);
    // open() returns at once, where exec() would wait for the panel to close and hold up the test.
    panel().open();
    ASSERT_TRUE(panel().isVisible());
    QTest::mouseClick(panel().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel().isVisible());
    // The same object is opened again, so closing must only hide the panel and not delete it.
    panel().open();
    ASSERT_TRUE(panel().isVisible());
    QTest::keyClick(&panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    // Each way of closing reports its end once: the button the first time, Esc the second.
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(ScanSettingsPanelTest, ItFitsASmallScreenAtALargeScaleWithoutCuttingText) {
    // The window's size on a 1280 × 800 screen at scale 2.
    const QSize small(640, 400);
    _window.resize(small);
    _window.show();
    make(chosen());
    // A window with a layout cannot normally be made smaller than this hint, so a larger one would
    // rule out the small screen from the start.
    EXPECT_LE(panel().minimumSizeHint().width(), small.width());
    EXPECT_LE(panel().minimumSizeHint().height(), small.height());
    panel().open();
    // The size chosen on opening may exceed the small window on a large test screen, so it is cut
    // to 640 × 400 at most.
    panel().resize(panel().size().boundedTo(small));
    QApplication::processEvents();
    const QRect screen = panel().screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(panel().frameGeometry()))
        << panel().frameGeometry().width() << " × " << panel().frameGeometry().height();
    // The size it opened with, the full small window, and half its height, 640 × 200, where the
    // controls are most likely to need scrolling.
    for (const QSize size : {panel().size(), small, QSize(small.width(), small.height() / 2)}) {
        panel().resize(size);
        QApplication::processEvents();
        // Reports the size the panel really has, which can differ from the one asked for if its
        // minimum is larger.
        SCOPED_TRACE(std::to_string(panel().width()) + " × " + std::to_string(panel().height()));
        auto* scroll = panel().findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Nothing sticks out at the side: the controls fit the width, and scroll up and down.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        // The opposite mistake: contents squeezed below the width they need would fit the view but
        // cut their texts.
        EXPECT_GE(scroll->widget()->width(), scroll->widget()->minimumSizeHint().width());
        // Only visible widgets that carry text are measured; containers and hidden controls are
        // passed over.
        for (QWidget* w : panel().findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                     qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)))
                continue;
            EXPECT_TRUE(WizardDriver::showsItsWholeText(w))
                << w->metaObject()->className() << " " << w->accessibleName().toStdString() << " at "
                << size.width() << " × " << size.height();
        }
        // The button's corner is mapped to the panel's coordinates first, as its own position is
        // relative to its parent. Close has to lie inside the panel at each of these sizes.
        EXPECT_TRUE(panel().rect().contains(
            QRect(panel().closeButton()->mapTo(&panel(), QPoint(0, 0)), panel().closeButton()->size())));
    }
}

TEST_F(ScanSettingsPanelTest, ItSpeaksGerman) {
    // Installed before the panel is made, because the panel takes its texts while it is built.
    // Without the translation the checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de_DE"))).wizard);
    make(chosen());
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Schalterzugang"));
    EXPECT_EQ(panel().closeButton()->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(interval()->accessibleName(), QStringLiteral("Abtastintervall"));
    // The number follows the language as well: a decimal comma, not a point.
    EXPECT_EQ(interval()->text(), QStringLiteral("2,3 s"));
    EXPECT_EQ(extra()->accessibleName(), QStringLiteral("Zusätzliche Zeit beim ersten Element"));
    EXPECT_EQ(loops()->accessibleName(), QStringLiteral("Runden bis zur Pause"));
    EXPECT_EQ(acceptance()->accessibleName(), QStringLiteral("Annahmezeit"));
    EXPECT_EQ(repeats()->accessibleName(), QStringLiteral("Wiederholungen ignorieren"));
    EXPECT_EQ(firstKey()->accessibleName(), QStringLiteral("Taste für Schalter 1"));
    EXPECT_EQ(secondKey()->accessibleName(), QStringLiteral("Taste für Schalter 2"));
    EXPECT_EQ(byHum()->text(), QStringLiteral("Summsteuerung: Meine Summtöne sind die Schalter"));
    EXPECT_EQ(humLevel()->accessibleName(), QStringLiteral("Summschwelle"));
    panel().setHumLevel(6.5);
    EXPECT_EQ(humLevel()->text(), QStringLiteral("6,5"));
    // The default keys bring Space into view, whose name is translated; Tab and F5 from chosen()
    // would not show that.
    make(ScanPreferences{});
    EXPECT_EQ(firstKey()->currentText(), QStringLiteral("Leertaste"));
    // Every text the panel shows is German: none is left as its English.
    Translations::uninstall();
    // Built after the translation is gone, with the same preferences as the German panel, which
    // keeps the texts it was made with. Both can therefore be read side by side.
    ScanSettingsPanel english(ScanPreferences{}, nullptr);
    QStringList englishTexts;
    for (QLabel* l : english.findChildren<QLabel*>())
        englishTexts << l->text();
    for (QAbstractButton* b : english.findChildren<QAbstractButton*>())
        englishTexts << b->text();
    // Guards against an empty list, with which the comparisons below would pass without checking
    // anything.
    ASSERT_GE(englishTexts.size(), 12);
    int shown = 0;
    for (QLabel* l : panel().findChildren<QLabel*>()) {
        // Compares exact texts, so a label or button that reads the same in both languages would
        // fail here too. Hidden ones, such as the note on the hum level, are included.
        EXPECT_FALSE(englishTexts.contains(l->text())) << l->text().toStdString();
        ++shown;
    }
    for (QAbstractButton* b : panel().findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(englishTexts.contains(b->text())) << b->text().toStdString();
        ++shown;
    }
    // Both panels must have the same number of labels and buttons, so none was left out of the
    // comparison.
    EXPECT_EQ(shown, englishTexts.size());
}

} // namespace
