// The learning step of hum access, fed with timestamped readings as the device would send them
// (no real time): three hums give a level that one more hum confirms, hums too close to the quiet
// start it again, two switches add three long hums, a profile learned before is kept by one hum,
// and paused readings are said and hum nothing.
#include "ClarityHistoryChart.h"
#include "HumLearningDialog.h"
#include "ShownNumbers.h"
#include "Translations.h"
#include "WizardDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Readings at a steady rate: quiet with a little noise, and hums at a level, handed to the dialog
// in batches as the wizard takes them from the device.
class Readings {
public:
    // The dialog is held by reference and must outlive this object. At the default rate the step
    // between readings is 1/50 = 0.02 s, at 500 a second it is 0.002 s.
    explicit Readings(HumLearningDialog& dialog, double rate = 50.0) : _dialog(dialog), _step(1.0 / rate) {}

    void quiet(double seconds, double level = 1.0) { add(seconds, level); }
    void hum(double seconds, double level = 8.0) { add(seconds, level); }
    // A hum with the quiet after it (long enough for the hum's end to be sure).
    void humThenQuiet(double seconds, double level = 8.0, double quietLevel = 1.0) {
        // The level drops back right after the hum, and the 1.2 s of quiet come to 60 readings at
        // the default rate. Without them the hum would still be under way for the dialog, so a
        // test that counts hums uses this and not hum() alone.
        hum(seconds, level);
        quiet(1.2, quietLevel);
    }
    // The time the next reading will carry, one step after the last one sent.
    double now() const { return _time; }

private:
    // Turns a stretch of seconds into readings. Time and wobble go on from the call before, so
    // stretches join without a gap: 0.4 s at 50 readings a second are 20 readings, handed over in
    // four batches of five.
    void add(double seconds, double level) {
        std::vector<ClaritySample> batch;
        // Rounded and not cut off, because a quotient such as 0.3 / 0.02 can come out just under
        // 15 and would then lose a reading.
        const int count = static_cast<int>(std::lround(seconds / _step));
        for (int i = 0; i < count; ++i) {
            // A deterministic wobble of ±0.2 around the level, as a microphone gives.
            const double wobble = 0.2 * std::sin(static_cast<double>(_index++) * 1.7);
            // Clamped to the scale of 0 to 10, which the wobble could otherwise leave for a level
            // within 0.2 of either end.
            batch.push_back(ClaritySample{_time, std::clamp(level + wobble, 0.0, 10.0)});
            _time += _step;
            if (batch.size() == 5) {
                _dialog.addReadings(batch);
                batch.clear();
            }
        }
        // Hands over what is left when the count is no multiple of five. When it is one, the
        // dialog gets an empty batch here and has to bear it.
        _dialog.addReadings(batch);
    }

    HumLearningDialog& _dialog;
    double _step;
    // The clock starts away from zero, so the dialog cannot take the first reading's time for the
    // start of its own count.
    double _time = 100.0;
    long _index = 0;
};

// A profile as if learned before. Its quiet of 1 and peak of 8 match the default levels of
// Readings, so a test sets just the level and, for two switches, the cutoff.
HumProfile profileAt(double level, std::optional<double> cutoff = std::nullopt) {
    HumProfile p;
    p.level = level;
    p.cutoff = cutoff;
    p.quiet = 1.0;
    p.medianPeak = 8.0;
    return p;
}

class HumLearningDialogTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a translation installed by one test does not reach the
    // next one's English texts.
    ~HumLearningDialogTest() override { Translations::uninstall(); }

    // Opens a new dialog and starts both signal counts from zero. The spies are attached before
    // the dialog is shown, so nothing it emits from then on is missed. A second call destroys the
    // dialog before it, and references to that one must not be used afterwards.
    HumLearningDialog& make(bool twoSwitches, std::optional<HumProfile> earlier = std::nullopt) {
        _dialog = std::make_unique<HumLearningDialog>(twoSwitches, earlier, &_window);
        _learned = std::make_unique<QSignalSpy>(_dialog.get(), &HumLearningDialog::learned);
        _closed = std::make_unique<QSignalSpy>(_dialog.get(), &HumLearningDialog::closedWithoutLearning);
        _dialog->show();
        return *_dialog;
    }
    HumLearningDialog& dialog() { return *_dialog; }
    int learnedCount() const { return static_cast<int>(_learned->count()); }
    // Reads the profile out of the first signal's argument. It needs at least one signal, so the
    // tests assert the count before they call it.
    HumProfile learnedProfile() const { return _learned->at(0).at(0).value<HumProfile>(); }
    int closedCount() const { return static_cast<int>(_closed->count()); }
    // Finds a label by its object name; null when the dialog has none of that name.
    QLabel* label(const char* name) { return _dialog->findChild<QLabel*>(QString::fromLatin1(name)); }

    // The order of these members matters. They are destroyed from the last to the first: the
    // spies, then the dialog, then the window that is its parent. Were the window to go first, it
    // would delete its child dialog, and the unique_ptr would delete it a second time.
    QWidget _window;
    std::unique_ptr<HumLearningDialog> _dialog;
    std::unique_ptr<QSignalSpy> _learned;
    std::unique_ptr<QSignalSpy> _closed;
};

// The expected texts are compared whole, so a change of the dialog's English wording has to be
// made here too.
const QString startText = QStringLiteral("Hum three times, with a pause after each");
const QString tooClose = QStringLiteral("Your hums and the quiet are too close to tell apart. Hum louder or "
                                        "closer to the microphone, and hum three times again.");

TEST_F(HumLearningDialogTest, OneSwitchLearnsFromThreeHumsAndWaitsForTheConfirmingHum) {
    auto& d = make(false);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::shortHums);
    EXPECT_EQ(d.instruction(), startText);
    EXPECT_EQ(d.spokenText(), startText);
    EXPECT_FALSE(d.isModal());
    Readings r(d);
    r.quiet(2.0);
    r.humThenQuiet(0.4);
    EXPECT_EQ(d.progress(), QStringLiteral("1 of 3 hums heard"));
    r.humThenQuiet(0.4);
    EXPECT_EQ(d.progress(), QStringLiteral("2 of 3 hums heard"));
    EXPECT_EQ(d.spokenText(), QStringLiteral("2 of 3 hums heard"));
    EXPECT_EQ(d.step(), HumLearningDialog::Step::shortHums);
    r.humThenQuiet(0.4);

    ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
    // A copy, because it is compared with the learned profile after the dialog has moved on from
    // this step.
    const auto found = d.proposal();
    ASSERT_TRUE(found.has_value());
    // Halfway between the quiet (about 1) and the hums' peaks (about 8), on the slider's steps.
    EXPECT_GT(found->quiet, 0.5);
    EXPECT_LT(found->quiet, 1.5);
    EXPECT_GT(found->medianPeak, 7.5);
    EXPECT_LT(found->medianPeak, 8.5);
    // The tolerance of 0.1 leaves room for rounding to a slider step: quiet 1.2 and peak 8.2 would
    // give 4.7.
    EXPECT_NEAR(found->level, (found->quiet + found->medianPeak) / 2, 0.1);
    EXPECT_EQ(found->cutoff, std::nullopt);
    // Built from the numbers found and not from fixed ones, so the test holds the sentence and its
    // rounding to one decimal without tying the learning to exact values.
    const QString said = QStringLiteral("Quiet up to %1, your hums reach %2: hum access listens above %3. "
                                        "Hum once more to confirm.")
                             .arg(ShownNumbers::decimal(found->quiet, 1), ShownNumbers::decimal(found->medianPeak, 1),
                                  ShownNumbers::decimal(found->level, 1));
    EXPECT_EQ(d.instruction(), said);
    EXPECT_EQ(d.spokenText(), said);
    EXPECT_EQ(d.chart()->suggestion(), found->level);
    EXPECT_EQ(learnedCount(), 0) << "the finding is confirmed by a hum, not taken at once";

    // Quiet alone must not confirm, however long it lasts.
    r.quiet(1.0);
    EXPECT_EQ(learnedCount(), 0);
    r.humThenQuiet(0.4);
    ASSERT_EQ(learnedCount(), 1);
    EXPECT_EQ(learnedProfile(), *found);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::done);
    EXPECT_FALSE(d.isVisible());
    // Once done, the dialog ignores further readings: the profile is sent one time, and hiding
    // after success does not count as closing without learning.
    r.humThenQuiet(0.4);
    EXPECT_EQ(learnedCount(), 1);
    EXPECT_EQ(closedCount(), 0);
}

TEST_F(HumLearningDialogTest, TheChartShowsTheReadingsAsTheyCome) {
    auto& d = make(false);
    Readings r(d);
    r.quiet(1.0);
    r.hum(0.5, 7.0);
    ASSERT_FALSE(d.chart()->history().empty());
    // now() is the time of the next reading, so the newest one shown is a step earlier: 75
    // readings from 100.0 end at 101.48, while now() says 101.5.
    EXPECT_NEAR(d.chart()->history().newest()->time, r.now() - 0.02, 1e-6);
    EXPECT_GT(d.chart()->history().peak()->value, 6.5);
    EXPECT_EQ(d.chart()->phase(), ClarityHistoryChart::Phase::live);
}

// Quiet at 3.0 wobbles up to 3.2 and hums at 3.9 go down to 3.7, so about half a point lies
// between them, which is too little for a level.
TEST_F(HumLearningDialogTest, HumsTooCloseToTheQuietStartItAgain) {
    auto& d = make(false);
    Readings r(d);
    r.quiet(2.0, 3.0);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.5, 3.9, 3.0);
    r.quiet(1.0, 3.0);
    EXPECT_EQ(d.instruction(), tooClose);
    EXPECT_EQ(d.spokenText(), tooClose);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::shortHums);
    EXPECT_EQ(d.proposal(), std::nullopt);

    // The faint hums are forgotten: three clear ones after them are learned from alone.
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.5, 8.5, 3.0);
    ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
    // Shows that the faint hums were dropped: with peaks near 4.1 and 8.7, the middle pair of six
    // hums would average about 6.4.
    EXPECT_GT(d.proposal()->medianPeak, 8.0);
    EXPECT_GT(d.proposal()->quiet, 2.5);
    EXPECT_EQ(learnedCount(), 0);
}

TEST_F(HumLearningDialogTest, TwoSwitchesAddThreeLongHumsAndACutoff) {
    auto& d = make(true);
    Readings r(d);
    r.quiet(2.0);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.3);
    // The third short hum leads to the long hums and not yet to a proposal, since a cutoff needs
    // both lengths.
    ASSERT_EQ(d.step(), HumLearningDialog::Step::longHums);
    EXPECT_EQ(d.instruction(), QStringLiteral("Now three long hums"));
    EXPECT_EQ(d.progress(), QStringLiteral("0 of 3 long hums heard"));
    r.humThenQuiet(2.0);
    EXPECT_EQ(d.progress(), QStringLiteral("1 of 3 long hums heard"));
    r.humThenQuiet(2.0);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::longHums);
    r.humThenQuiet(2.0);

    ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
    const auto found = d.proposal();
    ASSERT_TRUE(found.has_value());
    ASSERT_TRUE(found->cutoff.has_value());
    // The cutoff has to lie strictly between the two lengths hummed, or one kind would be taken
    // for the other.
    EXPECT_GT(*found->cutoff, 0.3);
    EXPECT_LT(*found->cutoff, 2.0);
    EXPECT_TRUE(d.instruction().contains(
        QStringLiteral(" and hums longer than %1 are long. Hum once more to confirm.").arg(ShownNumbers::seconds(*found->cutoff))))
        << d.instruction().toStdString();
    // A short hum confirms with two switches as well; the confirming hum need not be a long one.
    r.humThenQuiet(0.3);
    ASSERT_EQ(learnedCount(), 1);
    EXPECT_EQ(learnedProfile(), *found);
}

// Hums of 0.45 s are just two or three readings longer than those of 0.4 s, so no cutoff between
// them would be reliable.
TEST_F(HumLearningDialogTest, TwoSwitchesAskForTheLongHumsAgainWhenTheyAreNotLonger) {
    auto& d = make(true);
    Readings r(d);
    r.quiet(2.0);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.4);
    ASSERT_EQ(d.step(), HumLearningDialog::Step::longHums);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.45);
    EXPECT_EQ(d.instruction(), QStringLiteral("The short and the long hums were too alike to tell apart. Make "
                                              "the long hums clearly longer, and hum three long hums again."));
    EXPECT_EQ(d.step(), HumLearningDialog::Step::longHums);
    // The count of long hums goes back to zero while the step stays, so the person repeats this
    // part alone.
    EXPECT_EQ(d.progress(), QStringLiteral("0 of 3 long hums heard"));
    // The short hums stay heard: three long ones now are enough.
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(2.0);
    ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
    ASSERT_TRUE(d.proposal()->cutoff.has_value());
    EXPECT_GT(*d.proposal()->cutoff, 0.4);
}

TEST_F(HumLearningDialogTest, AnEarlierProfileIsOfferedAndKeptByOneHum) {
    const HumProfile earlier = profileAt(4.0);
    auto& d = make(false, earlier);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::keeping);
    const QString offer = QStringLiteral("Hum access learned your hums before: it listens above %1. Hum once "
                                         "to keep that, or choose Learn Again.")
                              .arg(ShownNumbers::decimal(4.0, 1));
    EXPECT_EQ(d.instruction(), offer);
    EXPECT_EQ(d.spokenText(), offer);
    Readings r(d);
    r.quiet(1.0);
    // A hum that stays below the earlier level is not one at that level.
    r.humThenQuiet(0.5, 3.5);
    EXPECT_EQ(learnedCount(), 0);
    // At 6.0 the hum stays above 5.8 even with the wobble, clear of the level of 4.0; the one
    // before it reached at most 3.7.
    r.humThenQuiet(0.5, 6.0);
    ASSERT_EQ(learnedCount(), 1);
    // The profile comes back unchanged, its peak still 8.0 although this hum reached about 6:
    // keeping does not learn anew.
    EXPECT_EQ(learnedProfile(), earlier);
}

TEST_F(HumLearningDialogTest, LearnAgainLeavesTheEarlierProfileForNewHums) {
    auto& d = make(false, profileAt(4.0));
    QTest::mouseClick(d.learnAgainButton(), Qt::LeftButton);
    EXPECT_EQ(d.step(), HumLearningDialog::Step::shortHums);
    EXPECT_EQ(d.instruction(), startText);
    Readings r(d);
    r.quiet(2.0);
    // The same hum would have kept the earlier profile, whose level is 4.0, had Learn Again not
    // been pressed.
    r.humThenQuiet(0.5, 6.0);
    EXPECT_EQ(learnedCount(), 0) << "a hum after Learn Again is one of the three";
    EXPECT_EQ(d.progress(), QStringLiteral("1 of 3 hums heard"));
}

// With two switches a profile without a cutoff cannot tell short from long, so it is not offered.
// The same level with a cutoff of 1.0 s is.
TEST_F(HumLearningDialogTest, TwoSwitchesLearnAnewWhenTheEarlierProfileHasNoCutoff) {
    auto& d = make(true, profileAt(4.0));
    EXPECT_EQ(d.step(), HumLearningDialog::Step::shortHums);
    EXPECT_EQ(d.instruction(), startText);
    // This destroys the dialog that d refers to, so the next line asks dialog() for the new one.
    make(true, profileAt(4.0, 1.0));
    EXPECT_EQ(dialog().step(), HumLearningDialog::Step::keeping);
}

TEST_F(HumLearningDialogTest, WhilePausedItSaysWhyAndHumsDoNothing) {
    // Starting from an earlier profile makes one hum enough to finish, so a single hum that got
    // through the pause would show.
    auto& d = make(false, profileAt(4.0));
    Readings r(d);
    r.quiet(1.0);
    const QString why = QStringLiteral("Hum access resumes when programming ends");
    d.setPaused(why);
    EXPECT_EQ(d.pausedText(), why);
    EXPECT_EQ(d.spokenText(), why);
    auto* line = label("humLearningPaused");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), why);
    EXPECT_EQ(d.chart()->phase(), ClarityHistoryChart::Phase::stopped);
    r.humThenQuiet(0.5, 6.0);
    EXPECT_EQ(learnedCount(), 0);

    // An empty reason ends the pause.
    d.setPaused(QString());
    EXPECT_TRUE(d.pausedText().isEmpty());
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(d.chart()->phase(), ClarityHistoryChart::Phase::live);
    EXPECT_EQ(d.spokenText(), d.instruction());
    // The same hum as during the pause now keeps the profile, so it was the pause that held the
    // first one back.
    r.humThenQuiet(0.5, 6.0);
    EXPECT_EQ(learnedCount(), 1);
}

// No reading falls between pausing and resuming, so the timestamps run on without a gap. If the
// pause did not drop the hum begun before it, the quiet that follows would end that hum and keep
// the profile.
TEST_F(HumLearningDialogTest, AHumUnderWayWhenTheReadingsPauseDoesNotCount) {
    auto& d = make(false, profileAt(4.0));
    Readings r(d);
    r.quiet(1.0);
    r.hum(0.3, 6.0);
    d.setPaused(QStringLiteral("Paused"));
    d.setPaused(QString());
    r.quiet(1.0);
    EXPECT_EQ(learnedCount(), 0);
}

TEST_F(HumLearningDialogTest, CloseAndEscEndItWithoutAProfile) {
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Close");
        auto& d = make(false);
        if (byEsc)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.closeButton(), Qt::LeftButton);
        // One in each round, because make() attaches new spies.
        EXPECT_EQ(closedCount(), 1);
        EXPECT_EQ(learnedCount(), 0);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.step(), HumLearningDialog::Step::done);
        Readings r(d);
        // Three hums to learn from and one to confirm: enough for a whole learning, had the dialog
        // still listened.
        for (int i = 0; i < 4; ++i)
            r.humThenQuiet(0.4);
        EXPECT_EQ(learnedCount(), 0);
    }
}

// At this rate a hum of 0.4 s is 200 readings and not 20, so hums and pauses have to be measured
// by their timestamps and not by counting readings.
TEST_F(HumLearningDialogTest, ItTakesFiveHundredReadingsASecond) {
    auto& d = make(false);
    Readings r(d, 500.0);
    r.quiet(2.0);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.4);
    ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
    r.humThenQuiet(0.4);
    EXPECT_EQ(learnedCount(), 1);
}

// On the screen it runs on (also 1280 × 800 at scale 2, in the suite built for that screen), and
// with fonts half as large again (as a font DPI of 144 makes them), in its longest texts.
TEST_F(HumLearningDialogTest, ItFitsTheScreenWithoutCuttingText) {
    const QFont original = QApplication::font();
    for (const double factor : {1.0, 1.5}) {
        SCOPED_TRACE(factor);
        QFont font = original;
        // Scaled from the original font and not from the one set last, so the factors do not
        // multiply.
        font.setPointSizeF(original.pointSizeF() * factor);
        QApplication::setFont(font);
        auto& d = make(true);
        Readings r(d);
        r.quiet(2.0);
        // Going through both kinds of hum brings up the confirming text with the cutoff in it; the
        // pause line set below then takes its room as well.
        for (const double length : {0.3, 0.3, 0.3, 2.0, 2.0, 2.0})
            r.humThenQuiet(length);
        ASSERT_EQ(d.step(), HumLearningDialog::Step::confirming);
        d.setPaused(QStringLiteral("Hum access resumes when programming ends"));
        QApplication::processEvents();
        const QRect screen = d.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(d.frameGeometry()))
            << d.frameGeometry().width() << " × " << d.frameGeometry().height() << " on " << screen.width()
            << " × " << screen.height();
        int checked = 0;
        for (QWidget* w : d.findChildren<QWidget*>()) {
            // Hidden widgets have no say in the layout, and labels and buttons are the ones
            // checked for cut text.
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
                continue;
            ++checked;
            EXPECT_TRUE(WizardDriver::showsItsWholeText(w)) << w->metaObject()->className() << " "
                                              << w->objectName().toStdString() << " at " << d.width() << " × "
                                              << d.height();
        }
        // Guards against a loop that found nothing to check and so passed.
        EXPECT_GE(checked, 4);
    }
    QApplication::setFont(original);
}

TEST_F(HumLearningDialogTest, ItSpeaksGerman) {
    // Installed before the dialog is made, so that its texts are German from the start.
    ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de_DE"))).wizard);
    auto& d = make(false);
    EXPECT_NE(d.instruction(), startText);
    EXPECT_FALSE(d.instruction().isEmpty());
    EXPECT_NE(d.closeButton()->text(), QStringLiteral("Close"));
    Readings r(d);
    r.quiet(2.0);
    for (int i = 0; i < 3; ++i)
        r.humThenQuiet(0.4);
    ASSERT_TRUE(d.proposal().has_value());
    // Numbers with the German decimal comma.
    EXPECT_TRUE(d.instruction().contains(ShownNumbers::decimal(d.proposal()->level, 1)));
    // Without this the check above would also pass with a decimal point, since both sides use the
    // same formatting.
    EXPECT_TRUE(ShownNumbers::decimal(d.proposal()->level, 1).contains(QLatin1Char(',')));
}

} // namespace
