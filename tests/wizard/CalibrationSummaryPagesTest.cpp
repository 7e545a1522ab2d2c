// The calibration and summary pages' texts, indicators and visibility rules, against a switch that
// talks to no device; and the bar view both pages use: its fill, its animation, what it paints.
#include "CalibrationPanelView.h"
#include "IndicatorLight.h"
#include "ProgressBar.h"
#include "SummaryPanelView.h"
#include "TextStyles.h"
#include "WizardDriver.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using Mode = QuorvellaneSwitch::OutputMode;
using Path = QuorvellaneSwitch::OutputPath;
using Key = QuorvellaneSwitch::OutputKey;
using PS = QuorvellaneSwitch::PollingState;
using CS = QuorvellaneSwitch::ConnectionStatus;

TEST(CalibrationPage, ValuesReadAsTheFormatsSay) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    CalibrationPanelView page(q);
    q.setClarity(0.35f);
    q.setCutoff(1.2f);
    EXPECT_EQ(page.clarityValue()->text(), QStringLiteral("3.50"));
    EXPECT_EQ(page.cutoffValue()->text(), QStringLiteral("1.20s"));
    EXPECT_EQ(page.claritySlider()->value(), 35);
    EXPECT_EQ(page.cutoffSlider()->value(), 24);
    EXPECT_EQ(CalibrationPanelView::clarityText(1.0f), QStringLiteral("10.00"));
    EXPECT_EQ(CalibrationPanelView::cutoffText(0.1f), QStringLiteral("0.10s"));
}

TEST(CalibrationPage, SlidersWriteTheModelInTheirSteps) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    CalibrationPanelView page(q);
    EXPECT_EQ(page.claritySlider()->minimum(), 0);
    EXPECT_EQ(page.claritySlider()->maximum(), 100); // 0 to 1 in steps of 0.01
    EXPECT_EQ(page.cutoffSlider()->minimum(), 2);    // 0.1 s
    EXPECT_EQ(page.cutoffSlider()->maximum(), 60);   // 3.0 s, in steps of 0.05 s
    page.claritySlider()->setValue(72);
    EXPECT_FLOAT_EQ(q.clarity(), 0.72f);
    page.cutoffSlider()->setValue(60);
    EXPECT_FLOAT_EQ(q.cutoff(), 3.0f);
    page.cutoffSlider()->setValue(2);
    EXPECT_FLOAT_EQ(q.cutoff(), 0.1f);
    EXPECT_EQ(page.cutoffValue()->text(), QStringLiteral("0.10s"));
}

TEST(CalibrationPage, IndicatorsLightByTheRulesAndSayWhichIsLit) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    CalibrationPanelView page(q);
    q.setClarity(0.5f);
    q.setCutoff(1.2f);
    const struct {
        double clarity;
        double duration;
        bool clarityLit, shortLit, longLit;
    } rows[] = {
        {0.0, 0.0, false, false, false}, {0.49, 0.04, false, true, false}, {0.5, 1.2, true, true, false},
        {0.9, 1.24, true, false, true},  {0.5, -1.0, true, false, false},
    };
    for (const auto& row : rows) {
        q.setDetectedClarity(row.clarity);
        q.setDetectedDuration(row.duration);
        EXPECT_EQ(page.clarityLight()->isLit(), row.clarityLit) << row.clarity;
        EXPECT_EQ(page.shortLight()->isLit(), row.shortLit) << row.duration;
        EXPECT_EQ(page.longLight()->isLit(), row.longLit) << row.duration;
        EXPECT_EQ(page.shortButtonColor(), row.shortLit ? TextStyles::green() : TextStyles::grey());
        EXPECT_EQ(page.longLight()->color(), row.longLit ? TextStyles::green() : TextStyles::grey());
        EXPECT_EQ(page.shortLight()->accessibleName(), row.shortLit
                                                           ? QStringLiteral("SHORT indicator: lit")
                                                           : QStringLiteral("SHORT indicator: not lit"));
        EXPECT_EQ(page.clarityLight()->accessibleName(),
                  row.clarityLit ? QStringLiteral("Clarity indicator: lit, above threshold")
                                 : QStringLiteral("Clarity indicator: not lit, below threshold"));
    }
    // The bars follow the readings; a duration past the bar's maximum fills it and no more.
    q.setDetectedDuration(4.0);
    EXPECT_DOUBLE_EQ(page.durationBar()->targetFraction(), 1.0);
    EXPECT_EQ(page.durationBar()->maxValue(), 3.0);
    q.setDetectedClarity(0.62);
    EXPECT_DOUBLE_EQ(page.clarityBar()->value(), 0.62);
    EXPECT_EQ(page.clarityBar()->maxValue(), 1.0);
}

TEST(CalibrationPage, DirectModeHasNoDurationSection) {
    QuorvellaneSwitch q;
    CalibrationPanelView page(q);
    EXPECT_FALSE(page.durationSection()->isVisibleTo(&page));
    q.setOutputMode(Mode::LongShort);
    EXPECT_TRUE(page.durationSection()->isVisibleTo(&page));
}

TEST(CalibrationPage, ButtonsFollowThePollingState) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    CalibrationPanelView page(q);
    const struct {
        PS state;
        const char* clarityText;
        bool clarityEnabled;
        const char* durationText;
        bool durationEnabled;
    } rows[] = {{PS::none, "Show Clarity", true, "Show Duration", true},
                {PS::clarity, "Stop", true, "Show Duration", false},
                {PS::duration, "Show Clarity", false, "Stop", true}};
    for (const auto& row : rows) {
        q.setPollingState(row.state);
        EXPECT_EQ(page.clarityButton()->text().toStdString(), row.clarityText);
        EXPECT_EQ(page.clarityButton()->isEnabled(), row.clarityEnabled);
        EXPECT_EQ(page.durationButton()->text().toStdString(), row.durationText);
        EXPECT_EQ(page.durationButton()->isEnabled(), row.durationEnabled);
    }
}

TEST(SummaryPage, OutputLineForEveryPathAndMode) {
    const struct {
        Path path;
        Mode mode;
        bool shortOn, longOn;
        const char* text;
    } rows[] = {
        {Path::USBKeyboard, Mode::Direct, false, true, "USB Keyboard"},
        {Path::USBKeyboard, Mode::LongShort, true, true, "USB Keyboard"},
        {Path::BTKeyboard, Mode::LongShort, false, false, "Bluetooth Keyboard"},
        {Path::Switch, Mode::Direct, true, false, "Switch Jack #2"},
        {Path::Switch, Mode::LongShort, true, true, "Both switch jacks"},
        {Path::Switch, Mode::LongShort, true, false, "Switch Jack #1"},
        {Path::Switch, Mode::LongShort, false, true, "Switch Jack #2"},
        {Path::Switch, Mode::LongShort, false, false, "Switch Jack #2"},
    };
    QuorvellaneSwitch q;
    SummaryPanelView page(q);
    for (const auto& row : rows) {
        q.setOutputPath(row.path);
        q.setOutputMode(row.mode);
        q.setShortEnabled(row.shortOn);
        q.setLongEnabled(row.longOn);
        EXPECT_EQ(page.pathString().toStdString(), row.text);
    }
}

namespace {
std::string shown(const SummaryPanelView& page) {
    std::string out;
    for (const auto& line : page.visibleLines())
        out += line.label.toStdString() + " " + line.value.toStdString() + "|";
    return out;
}
} // namespace

TEST(SummaryPage, DirectModeLinesWithoutLongShortLines) {
    QuorvellaneSwitch q;
    q.setClarity(0.35f);
    SummaryPanelView page(q);
    EXPECT_EQ(shown(page), "Mode: Direct mode|Output: Switch Jack #2|Clarity: 3.50|");
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputKeys({Key::F7, Key::Space, Key::Enter});
    // The keystroke line names the key that will be sent.
    EXPECT_EQ(shown(page), "Mode: Direct mode|Output: USB Keyboard|Output Keystroke: F7|Clarity: 3.50|");
}

TEST(SummaryPage, LongShortLinesShowTheChosenKeysAndTheCutoff) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(false);
    q.setOutputPath(Path::BTKeyboard);
    q.setOutputKeys({Key::F1, Key::Tilde2, Key::ShiftTab});
    q.setCutoff(1.2f);
    SummaryPanelView page(q);
    EXPECT_EQ(shown(page),
              "Mode: Long/short mode|Long/Short outputs: Short output: ENABLED; Long output: DISABLED|"
              "Output: Bluetooth Keyboard|Output Keystroke: Short: ~2|Clarity: 5.00|"
              "Long/Short cutoff: 1.20s|");
    q.setLongEnabled(true);
    q.setOutputKeys({Key::F1, Key::Space, Key::Enter});
    EXPECT_EQ(SummaryPanelView::keystrokeString(q), QStringLiteral("Short: Space; Long: Enter"));
    q.setLongEnabled(false);
    q.setOutputPath(Path::Switch);
    EXPECT_EQ(shown(page),
              "Mode: Long/short mode|Long/Short outputs: Short output: ENABLED; Long output: DISABLED|"
              "Output: Switch Jack #1|Clarity: 5.00|Long/Short cutoff: 1.20s|");
}

// Only the keys of the outputs that are on are listed: the device never sends the other one.
TEST(SummaryPage, TheKeystrokeLineNamesOnlyEnabledOutputs) {
    struct Row {
        bool shortOn, longOn;
        const char* line; // the keystroke line, or none
    };
    const Row rows[] = {
        {true, true, "Output Keystroke: Short: Space; Long: F3|"},
        {true, false, "Output Keystroke: Short: Space|"},
        {false, true, "Output Keystroke: Long: F3|"},
        {false, false, nullptr},
    };
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputKeys({Key::F7, Key::Space, Key::F3});
    SummaryPanelView page(q);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.shortOn) + std::to_string(row.longOn));
        q.setShortEnabled(row.shortOn);
        q.setLongEnabled(row.longOn);
        const std::string lines = shown(page);
        if (row.line)
            EXPECT_NE(lines.find(row.line), std::string::npos) << lines;
        else
            EXPECT_EQ(lines.find("Output Keystroke:"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("F7"), std::string::npos) << lines; // the direct key is not in play
    }
}

TEST(SummaryPage, WritingShowsTheBarAndSuccessShowsTheText) {
    QuorvellaneSwitch q;
    q.setConnectionState(CS::connected);
    SummaryPanelView page(q);
    EXPECT_FALSE(page.writingBox()->isVisibleTo(&page));
    EXPECT_FALSE(page.successLabel()->isVisibleTo(&page));
    q.setConnectionState(CS::writing);
    q.setReadWriteProgress(2);
    EXPECT_TRUE(page.writingBox()->isVisibleTo(&page));
    EXPECT_DOUBLE_EQ(page.writeBar()->targetFraction(), 0.4);
    EXPECT_EQ(page.writeBar()->maxValue(), 5.0);
    EXPECT_EQ(page.writeBar()->foregroundColor(), TextStyles::green());
    q.setConnectionState(CS::connected);
    q.setJustSaved(true);
    EXPECT_FALSE(page.writingBox()->isVisibleTo(&page));
    EXPECT_TRUE(page.successLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.successLabel()->text(),
              QStringLiteral("Settings successfully written. Please restart your Quorvellane."));
}

TEST(ProgressBarView, FillIsClampedAtTheMaximumAndEasesIn) {
    ProgressBar bar(0, 3, true, QColor(245, 245, 245), Qt::blue);
    bar.resize(200, 10);
    EXPECT_EQ(bar.height(), 10);
    EXPECT_EQ(bar.shownFraction(), 0.0);
    bar.setValue(4.0); // above the maximum
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 1.0);
    EXPECT_TRUE(bar.isAnimating());
    WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 2000);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 200.0); // fills exactly, no more
    bar.setValue(1.5);
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 0.5);
    WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 2000);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 100.0);
    bar.setValue(-1);
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 0.0);
    ProgressBar empty(5, 0, true, Qt::gray, Qt::green);
    EXPECT_DOUBLE_EQ(empty.targetFraction(), 0.0); // no maximum: nothing to fill
}

TEST(ProgressBarView, AnEaseInMovesSlowlyFirst) {
    ProgressBar bar(0, 1, true, Qt::gray, Qt::green);
    bar.resize(100, 10);
    bar.setValue(1.0);
    // Halfway through an ease-in (t²) the fill has covered a quarter of the way.
    auto* anim = bar.findChild<QVariantAnimation*>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->easingCurve().type(), QEasingCurve::InQuad);
    anim->setCurrentTime(anim->duration() / 2);
    EXPECT_NEAR(bar.shownFraction(), 0.25, 0.01);
}

// Readings arrive faster than the fill's animation lasts: the device streams some 50 clarity frames
// a second, and a duration reading repeats until the next hum. An arrival must not start the fill's
// journey afresh, or the bar crawls far behind the readings for as long as they keep coming.
TEST(ProgressBarView, TheFillKeepsUpWithReadingsThatArriveFasterThanItsAnimation) {
    ProgressBar bar(0, 1, true, Qt::gray, Qt::green);
    bar.resize(100, 10);
    auto feed = [&](double (*valueAt)(int), int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < milliseconds; ++i) {
            bar.setValue(valueAt(i));
            WizardDriver::spin(20);
        }
    };
    // The same reading again and again: the fill arrives once its animation has run its course.
    feed([](int) { return 0.8; }, 1000);
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.8);
    EXPECT_FALSE(bar.isAnimating());
    // A reading that changes at every arrival: the fill stays among the readings.
    feed([](int i) { return i % 2 ? 0.4 : 0.3; }, 1000);
    EXPECT_GE(bar.shownFraction(), 0.3 - 1e-9);
    EXPECT_LE(bar.shownFraction(), 0.4 + 1e-9);
    // And it settles on the last one.
    bar.setValue(0.35);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 3000));
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.35);
}

// What the bar paints: a track over the whole width, and a fill from the left edge exactly as wide
// as its share of the maximum, also when that is narrower than the bar is high.
TEST(ProgressBarView, ThePaintedFillIsAsWideAsItsValue) {
    ProgressBar bar(0, 1, true, Qt::white, Qt::black);
    bar.resize(200, 10);
    for (double value : {0.02, 0.03, 0.25, 0.5, 1.0, 4.0}) {
        bar.setValue(value);
        ASSERT_TRUE(WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 3000));
        const QImage image = bar.grab().toImage();
        const double scale = image.width() / 200.0;
        int filled = 0;
        for (int x = 0; x < image.width(); ++x)
            filled += qRed(image.pixel(x, image.height() / 2)) < 128;
        EXPECT_NEAR(filled / scale, std::min(value, 1.0) * 200.0, 1.5) << value;
        // The track shows to the right of the fill.
        if (value < 1.0) {
            EXPECT_GT(qRed(image.pixel(image.width() - 3, image.height() / 2)), 200) << value;
        }
    }
}

// All moves of the fill run on one clock, which each new value starts again: a move begun earlier
// goes on from where it was, so the fill never jumps when a value arrives, and where it stands is
// the target less what every move has not yet covered on its ease-in (t²).
TEST(ProgressBarView, MovesThatOverlapGoOnWhereTheyAreAndEndAtTheLastValue) {
    struct Case {
        double first;
        double firstSpent; // of the animation's duration, when the second value comes
        double second;
        double later; // of the duration after the second value
    };
    const Case cases[] = {
        {1.0, 0.5, 0.5, 0.25},
        {0.2, 0.1, 0.9, 0.6},
        {0.8, 0.9, 0.0, 0.05},
        {0.4, 0.3, 0.4001, 0.5},
    };
    const auto ease = [](double t) { return t >= 1.0 ? 1.0 : t * t; };
    for (const Case& c : cases) {
        ProgressBar bar(0, 1, true, Qt::gray, Qt::green);
        bar.resize(200, 10);
        bar.setValue(c.first);
        auto* clock = bar.findChild<QVariantAnimation*>();
        ASSERT_NE(clock, nullptr);
        const int duration = clock->duration();
        ASSERT_GT(duration, 0);
        const int spentMs = static_cast<int>(c.firstSpent * duration);
        const int laterMs = static_cast<int>(c.later * duration);
        const double spent = static_cast<double>(spentMs) / duration;
        const double later = static_cast<double>(laterMs) / duration;
        clock->setCurrentTime(spentMs);
        const double before = bar.shownFraction();
        EXPECT_NEAR(before, c.first * ease(spent), 1e-9) << c.first;
        bar.setValue(c.second);
        EXPECT_NEAR(bar.shownFraction(), before, 1e-9) << c.first << " then " << c.second;
        EXPECT_EQ(bar.findChildren<QVariantAnimation*>().size(), 1); // one clock for all moves
        clock->setCurrentTime(laterMs);
        const double expected =
            c.second - c.first * (1.0 - ease(spent + later)) - (c.second - c.first) * (1.0 - ease(later));
        EXPECT_NEAR(bar.shownFraction(), expected, 1e-9) << c.first << " then " << c.second;
        EXPECT_TRUE(bar.isAnimating());
        // The clock's end is the last move's arrival: the fill is at rest on the last value.
        clock->setCurrentTime(duration);
        EXPECT_FALSE(bar.isAnimating());
        EXPECT_EQ(clock->state(), QAbstractAnimation::Stopped);
        EXPECT_DOUBLE_EQ(bar.shownFraction(), c.second);
    }
}

// A bar at rest is not painted again for a value that changes nothing drawn: the same value, or one
// that moves the fill by less than a pixel. One that moves it is painted, and ends at its width.
TEST(ProgressBarView, TheBarRepaintsOnlyWhenItsFillChangesOnScreen) {
    ProgressBar bar(0, 1, true, Qt::white, Qt::black);
    bar.resize(200, 10);
    bar.show();
    const auto settle = [&] {
        EXPECT_TRUE(WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 3000));
        WizardDriver::spin(50); // any repaint asked for has happened
    };
    bar.setValue(0.6);
    settle();
    const int painted = bar.paintCount();
    EXPECT_GT(painted, 0);
    struct Case {
        double value;
        bool drawnDifferently;
    };
    const double subPixel = 0.2 / 200.0;
    const Case cases[] = {{0.6, false}, {0.6 + subPixel, false}, {0.6, false}, {0.25, true}, {0.25, false}};
    int before = painted;
    for (const Case& c : cases) {
        bar.setValue(c.value);
        settle();
        if (c.drawnDifferently)
            EXPECT_GT(bar.paintCount(), before) << c.value;
        else
            EXPECT_EQ(bar.paintCount(), before) << c.value;
        EXPECT_NEAR(bar.fillWidth(), c.value * 200.0, 1e-9) << c.value;
        before = bar.paintCount();
    }
}
