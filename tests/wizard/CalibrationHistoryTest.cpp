// The calibration page's history, hum log and suggestions against the simulated device streaming
// a hum pattern, and what assistive technology sees of them: slider values as the page shows them,
// names that say the state, and live values that tell of their changes no more often than a
// screen reader can follow.
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "LiveAccessibility.h"
#include "ProgressBar.h"
#include "SpokenNotice.h"
#include "WizardTestSupport.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace {

// Clarity readings of a person humming, at 50 a second on the file's 0-1 scale: 0.6 s of hum at
// about 0.8 and 1.4 s of quiet at about 0.2, with a little variation.
std::vector<float> humPattern() {
    std::vector<float> readings;
    for (int i = 0; i < 100; ++i) {
        const float wobble = static_cast<float>((i * 7) % 5) * 0.01f;
        readings.push_back(i < 30 ? 0.78f + wobble : 0.18f + wobble);
    }
    return readings;
}

// What the device answers to the polls of the last hum's length, one entry per poll (40 ms):
// hums of 0.40 s, 1.20 s, 0.48 s and 1.28 s, each repeated as the device repeats the last length.
std::vector<HumLength> humLengths() {
    std::vector<HumLength> out;
    for (uint16_t counts : {10, 30, 12, 32})
        for (int i = 0; i < 5; ++i)
            out.push_back(HumLength{counts, true});
    return out;
}

} // namespace

class CalibrationHistoryTest : public CalibrationPageTest {
protected:
    void stop(QPushButton* button) {
        button->click();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    }
};

TEST_F(CalibrationHistoryTest, TheChartFillsTheSuggestionAppearsAndUseSetsTheSlider) {
    device->setClaritySequence(humPattern());
    q().setClarity(0.3f);
    EXPECT_EQ(cal->historyChart()->phase(), ClarityHistoryChart::Phase::empty);
    EXPECT_FALSE(cal->useThresholdButton()->isEnabled());
    EXPECT_EQ(cal->thresholdSuggestion()->text(),
              QStringLiteral("Hum a few times, with pauses in between, for a suggested threshold."));
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return cal->thresholdSuggestionNow().value.has_value(); }, 20000))
        << cal->thresholdSuggestion()->text().toStdString();

    // Every reading reached the chart (none lost to the coalescing of detectedClarity), on the
    // page's scale, with the peak-hold mark at a hum's top.
    const ClarityHistory& history = cal->historyChart()->history();
    EXPECT_EQ(cal->historyChart()->phase(), ClarityHistoryChart::Phase::live);
    EXPECT_GT(history.window().size(), 250u);
    ASSERT_TRUE(history.peak().has_value());
    EXPECT_NEAR(history.peak()->value, 8.2, 0.05);
    EXPECT_DOUBLE_EQ(cal->historyChart()->threshold(), 3.0);
    // The current reading as a number under its bar (shown ten times a second, so one of the
    // pattern's recent readings), and the threshold marked on the bar.
    const QString shown = cal->readingValue()->text();
    ASSERT_TRUE(shown.startsWith(QStringLiteral("Reading: "))) << shown.toStdString();
    bool number = false;
    const double value = shown.mid(9).toDouble(&number);
    EXPECT_TRUE(number) << shown.toStdString();
    EXPECT_GE(value, 1.8);
    EXPECT_LE(value, 8.2);
    ASSERT_TRUE(cal->clarityBar()->mark().has_value());
    EXPECT_NEAR(*cal->clarityBar()->mark(), 0.3, 1e-6);

    // Quiet near 2.2, hums near 8: the threshold halfway, and nothing changed until "Use".
    const double suggested = *cal->thresholdSuggestionNow().value;
    EXPECT_GE(suggested, 4.6);
    EXPECT_LE(suggested, 5.4);
    EXPECT_EQ(cal->historyChart()->suggestion(), suggested);
    EXPECT_TRUE(cal->thresholdSuggestion()->text().startsWith(QStringLiteral("Suggested threshold: ")));
    EXPECT_FLOAT_EQ(q().clarity(), 0.3f);
    EXPECT_EQ(cal->spokenNotice()->lastText(),
              QStringLiteral("Suggested threshold %1. Press Use to set it.").arg(suggested, 0, 'f', 2));
    ASSERT_TRUE(cal->useThresholdButton()->isEnabled());
    cal->useThresholdButton()->click();
    EXPECT_EQ(cal->claritySlider()->value(), static_cast<int>(std::lround(suggested * 10)));
    EXPECT_NEAR(q().clarity(), suggested / 10.0, 1e-6);
    EXPECT_DOUBLE_EQ(cal->historyChart()->threshold(), suggested); // the line follows the slider

    // After Stop the chart stays, frozen, and says over how long.
    const size_t kept = history.window().size();
    stop(cal->clarityButton());
    EXPECT_EQ(cal->historyChart()->phase(), ClarityHistoryChart::Phase::stopped);
    EXPECT_GE(history.window().size(), kept);
    EXPECT_TRUE(cal->historyCaption()->text().startsWith(QStringLiteral("Stopped: the last ")))
        << cal->historyCaption()->text().toStdString();
    EXPECT_EQ(q().detectedClarity(), 0.0); // the bar still empties, as before
    EXPECT_TRUE(cal->readingValue()->text().isEmpty());
    EXPECT_TRUE(cal->useThresholdButton()->isEnabled());

    // A new run starts the chart afresh.
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    EXPECT_EQ(cal->historyChart()->phase(), ClarityHistoryChart::Phase::live);
    EXPECT_LT(history.window().size(), kept);
    stop(cal->clarityButton());
}

TEST_F(CalibrationHistoryTest, DraggingTheThresholdLineMovesTheSlider) {
    ClarityHistoryChart* chart = cal->historyChart();
    q().setClarity(0.5f);
    const QPoint grip(static_cast<int>(chart->plotRect().center().x()), static_cast<int>(chart->yOf(5.0)));
    const QPoint to(grip.x(), static_cast<int>(chart->yOf(7.0)));
    QTest::mousePress(chart, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), chart->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    EXPECT_NEAR(q().clarity(), 0.7f, 0.011f);
    EXPECT_NEAR(chart->threshold(), 7.0, 0.11);
    // A press away from the line changes nothing.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(grip.x(), static_cast<int>(chart->yOf(2.0))));
    EXPECT_NEAR(q().clarity(), 0.7f, 0.011f);
}

TEST_F(CalibrationHistoryTest, AfterAnUnplugTheChartStaysAndSaysTheReadingsStopped) {
    device->setClaritySequence(humPattern());
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return cal->historyChart()->history().window().size() > 20; }));
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled() && q().runningBackgroundTasks() == 0; }));
    EXPECT_EQ(cal->historyChart()->phase(), ClarityHistoryChart::Phase::lost);
    EXPECT_GT(cal->historyChart()->history().window().size(), 20u);
    EXPECT_TRUE(cal->historyCaption()->text().startsWith(
        QStringLiteral("Readings stopped: the dongle was disconnected.")))
        << cal->historyCaption()->text().toStdString();
    EXPECT_TRUE(cal->historyChart()->accessibleName().contains(QStringLiteral("dongle disconnected")))
        << cal->historyChart()->accessibleName().toStdString();
}

TEST_F(CalibrationHistoryTest, TheHumLogListsEachHumMarkedAgainstTheCutoffAndSuggestsOne) {
    device->setHumLengths(humLengths(), true);
    q().setCutoff(1.0f);
    cal->durationButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return cal->humLog()->log().total() >= 6; }, 15000));
    // The last hum in seconds under its bar; the cutoff marked on the bar.
    EXPECT_EQ(cal->lastHumValue()->text(),
              QStringLiteral("Last hum: ") +
                  CalibrationPanelView::cutoffText(static_cast<float>(q().detectedDuration())));
    EXPECT_NEAR(*cal->durationBar()->mark(), 1.0, 1e-6);
    stop(cal->durationButton());
    const HumLog& log = cal->humLog()->log();
    // Each hum is spoken as it ends: the last one is what the notification says now.
    const double last = log.hums().back().seconds;
    EXPECT_EQ(cal->spokenNotice()->lastText(),
              CalibrationPanelView::cutoffText(static_cast<float>(last)) +
                  (last <= 1.0 ? QStringLiteral(", short") : QStringLiteral(", long")));
    // Each hum once, in order, however many polls repeated it.
    const std::vector<double> cycle = {0.40, 1.20, 0.48, 1.28};
    ASSERT_GE(log.hums().size(), 6u);
    const auto first = std::find_if(cycle.begin(), cycle.end(), [&](double s) {
        return std::abs(s - log.hums().front().seconds) < 1e-9;
    });
    ASSERT_NE(first, cycle.end());
    for (size_t i = 0; i < log.hums().size(); ++i)
        EXPECT_NEAR(log.hums()[i].seconds, cycle[(static_cast<size_t>(first - cycle.begin()) + i) % 4], 1e-9)
            << i;
    for (size_t i = 0; i < log.hums().size(); ++i)
        EXPECT_EQ(cal->humLog()->marks()[static_cast<qsizetype>(i)],
                  log.hums()[i].seconds <= 1.0 ? QStringLiteral("SHORT") : QStringLiteral("LONG"));

    // Moving the cutoff marks them again at once.
    cal->cutoffSlider()->setValue(6); // 0.30 s
    EXPECT_EQ(cal->humLog()->marks().count(QStringLiteral("LONG")),
              static_cast<qsizetype>(log.hums().size()));
    cal->cutoffSlider()->setValue(60); // 3.00 s
    EXPECT_EQ(cal->humLog()->marks().count(QStringLiteral("SHORT")),
              static_cast<qsizetype>(log.hums().size()));
    EXPECT_TRUE(cal->humLog()->accessibleName().startsWith(QStringLiteral("Hum log: last hum ")))
        << cal->humLog()->accessibleName().toStdString();
    EXPECT_TRUE(cal->humLog()->accessibleName().contains(QStringLiteral(", short;")));

    // 0.40 0.48 | 1.20 1.28: the middle of the gap, 0.84, on the slider's 0.05 s: 0.85 s.
    ASSERT_TRUE(cal->cutoffSuggestionNow().value.has_value())
        << cal->cutoffSuggestion()->text().toStdString();
    EXPECT_NEAR(*cal->cutoffSuggestionNow().value, 0.85, 1e-9);
    EXPECT_EQ(cal->cutoffSuggestion()->text(),
              QStringLiteral("Suggested cutoff: 0.85s, between the short and the long hums."));
    EXPECT_FLOAT_EQ(q().cutoff(), 3.0f);
    cal->useCutoffButton()->click();
    EXPECT_EQ(cal->cutoffSlider()->value(), 17);
    EXPECT_FLOAT_EQ(q().cutoff(), 0.85f);
    EXPECT_EQ(cal->humLog()->marks().count(QStringLiteral("SHORT")),
              cal->humLog()->marks().count(QStringLiteral("LONG")));
}

TEST_F(CalibrationHistoryTest, TheLengthTheDeviceHoldsFromBeforeTheReadingsIsNotAHum) {
    // The device repeats 0.96 s (a hum before the page) until a new hum of 0.40 s ends.
    std::vector<HumLength> lengths(10, HumLength{24, true});
    lengths.push_back(HumLength{10, true});
    device->setHumLengths(lengths);
    cal->durationButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return cal->humLog()->log().total() >= 1; }));
    WizardDriver::spin(200);
    stop(cal->durationButton());
    EXPECT_EQ(cal->humLog()->log().lengths(), (std::vector<double>{0.40}));
}

// Before the first hum the log says where hums will appear; wherever the cutoff is, its line does
// not run through those words.
TEST(HumLogPicture, TheWordsOfAnEmptyLogStayClearOfTheCutoffLine) {
    HumLogView view;
    view.resize(360, std::max(120, view.minimumSizeHint().height()));
    const QColor line = view.palette().color(QPalette::Highlight);
    const auto dark = [](QRgb pixel) { return qGray(pixel) < 70; };
    for (const double cutoff : {0.2, 1.0, 1.48, 2.0, 2.8}) {
        SCOPED_TRACE(cutoff);
        view.setCutoff(cutoff);
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The line's row: the one with most pixels of its colour.
        int lineRow = -1;
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == line;
            if (count > most) {
                most = count;
                lineRow = y;
            }
        }
        ASSERT_GT(most, image.width() / 2);
        // The words, in the middle of the width (the axis labels are at the left).
        int wordPixels = 0;
        int wordPixelsAtTheLine = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                if (dark(image.pixel(x, y))) {
                    ++wordPixels;
                    wordPixelsAtTheLine += std::abs(y - lineRow) <= 2;
                }
        EXPECT_GT(wordPixels, 20);
        EXPECT_EQ(wordPixelsAtTheLine, 0);
    }
}

// A hum the wizard measured is drawn apart from one the device reported, not by colour: its
// outline dashed and, when long, hatched rather than filled (fewer dark pixels either way); a
// screen reader hears it of the last hum.
TEST(HumLogPicture, AHumTheWizardMeasuredIsMarkedApartFromTheDevicesOwn) {
    const auto darkPixels = [](HumLogView& view) {
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) < 70;
        return count;
    };
    for (const double seconds : {0.8, 2.0}) {
        SCOPED_TRACE(seconds);
        HumLogView reported;
        HumLogView measured;
        for (HumLogView* view : {&reported, &measured}) {
            view->resize(360, std::max(160, view->minimumSizeHint().height()));
            view->setCutoff(1.5);
        }
        ASSERT_TRUE(reported.report(seconds));
        ASSERT_TRUE(measured.addMeasured(seconds));
        EXPECT_EQ(reported.marks(), measured.marks());
        EXPECT_LT(darkPixels(measured), darkPixels(reported));
        const QString suffix = QStringLiteral("; the last hum measured by the wizard");
        EXPECT_FALSE(reported.spokenState().endsWith(suffix)) << reported.spokenState().toStdString();
        EXPECT_EQ(measured.spokenState(), reported.spokenState() + suffix);
        // A reported hum after it: the last hum is the device's again.
        ASSERT_TRUE(measured.report(seconds + 0.4));
        EXPECT_FALSE(measured.spokenState().endsWith(suffix));
    }
}

TEST(CalibrationAccessibility, SlidersExposeTheValueThePageShows) {
    QuorvellaneSwitch q;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    CalibrationPanelView page(q);
    q.setClarity(0.5f);
    q.setCutoff(1.2f);
    QAccessibleInterface* clarity = QAccessible::queryAccessibleInterface(page.claritySlider());
    ASSERT_NE(clarity, nullptr);
    EXPECT_EQ(clarity->role(), QAccessible::Slider);
    ASSERT_NE(clarity->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->currentValue().toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->minimumValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->maximumValue().toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->minimumStepSize().toDouble(), 0.1);
    EXPECT_EQ(clarity->text(QAccessible::Description), QStringLiteral("5.00"));
    EXPECT_EQ(clarity->text(QAccessible::Name), QStringLiteral("Clarity threshold"));
    QAccessibleInterface* cutoff = QAccessible::queryAccessibleInterface(page.cutoffSlider());
    EXPECT_DOUBLE_EQ(cutoff->valueInterface()->currentValue().toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(cutoff->valueInterface()->minimumValue().toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(cutoff->valueInterface()->maximumValue().toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(cutoff->valueInterface()->minimumStepSize().toDouble(), 0.05);
    EXPECT_EQ(cutoff->text(QAccessible::Description), QStringLiteral("1.20s"));
    // Set through assistive technology, in the page's numbers.
    clarity->valueInterface()->setCurrentValue(6.2);
    EXPECT_FLOAT_EQ(q.clarity(), 0.62f);
    cutoff->valueInterface()->setCurrentValue(0.8);
    EXPECT_FLOAT_EQ(q.cutoff(), 0.8f);
    EXPECT_EQ(cutoff->text(QAccessible::Description), QStringLiteral("0.80s"));
}

TEST_F(CalibrationHistoryTest, LiveValuesTellOfTheirChangesAtMostTwiceASecondEach) {
    // Fast readings, changing at every frame: without the budget, each would be an event.
    std::vector<float> alternating;
    for (int i = 0; i < 20; ++i)
        alternating.push_back(i % 2 ? 0.8f : 0.2f);
    device->setClaritySequence(alternating);
    device->setStreamRate(200);
    q().setClarity(0.5f);
    LiveAccessibility* live = cal->liveAccessibility();
    int sentBefore = live->sentCount();
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    EXPECT_TRUE(live->throttled());
    sentBefore = live->sentCount();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().clarityPostStats().readings > 400; }, 15000));
    const int sent = live->sentCount() - sentBefore;
    const auto readings = q().clarityPostStats().readings;
    stop(cal->clarityButton());
    EXPECT_FALSE(live->throttled());
    // Three live values (bar, light, chart) changed with every reading: the events are a small
    // part of them, and some came.
    EXPECT_GT(sent, 0);
    EXPECT_LT(static_cast<uint64_t>(sent) * 10, readings)
        << sent << " events for " << readings << " readings";
    // After the stop, the names say the final state (what waited went out).
    EXPECT_EQ(cal->clarityLight()->accessibleName(), cal->clarityLight()->spokenName());
    EXPECT_EQ(cal->historyChart()->accessibleName(), cal->historyChart()->spokenState());
}

namespace {

// What changes on the page at every step of 50 a second: every live value the switch drives (the
// two readings, whose bars and lamps follow, and the two settings, whose lines the chart and the
// hum log draw), or the clarity reading alone.
struct LiveChangeCase {
    const char* name;
    bool everyValue;
};

void PrintTo(const LiveChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveEventBudgetTable : public ::testing::TestWithParam<LiveChangeCase> {};

} // namespace

// The budget's limits are counted on a clock of the test's own, per control and in all: at most
// one event per control in any half second, at most six in any second on the whole page, however
// many values change together; and every value that changed is heard from.
TEST_P(LiveEventBudgetTable, EachControlIsHeardAtMostTwiceASecondAndThePageSixTimes) {
    const LiveChangeCase& c = GetParam();
    QuorvellaneSwitch q;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    q.setClarity(0.5f);
    q.setCutoff(1.0f);
    CalibrationPanelView page(q);
    LiveAccessibility* live = page.liveAccessibility();
    double now = 1000.0;
    live->setClock([&now] { return now; });
    q.setPollingState(PollingState::clarity); // readings run: the budget holds
    ASSERT_TRUE(live->throttled());

    const int sources = live->sourceCount();
    std::vector<int> counted(static_cast<size_t>(sources));
    for (int s = 0; s < sources; ++s)
        counted[static_cast<size_t>(s)] = live->sentCount(s);
    std::vector<std::vector<double>> bySource(static_cast<size_t>(sources));
    std::vector<double> all;
    for (int i = 1; i <= 500; ++i) { // 10 s
        now += 0.02;
        const bool odd = i % 2 != 0;
        q.setDetectedClarity(odd ? 0.8 : 0.2);
        if (c.everyValue) {
            q.setDetectedDuration(odd ? 1.6 : 0.4);
            q.setClarity(odd ? 0.4f : 0.6f);
            q.setCutoff(odd ? 0.9f : 1.1f);
        }
        for (int s = 0; s < sources; ++s) {
            const int sent = live->sentCount(s);
            for (; counted[static_cast<size_t>(s)] < sent; ++counted[static_cast<size_t>(s)]) {
                bySource[static_cast<size_t>(s)].push_back(now);
                all.push_back(now);
            }
        }
    }
    std::sort(all.begin(), all.end());

    int heard = 0;
    for (int s = 0; s < sources; ++s) {
        const std::vector<double>& times = bySource[static_cast<size_t>(s)];
        heard += !times.empty();
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], 0.5 - 1e-6) << "control " << s << ", event " << i;
        EXPECT_LE(times.size(), 21u) << "control " << s;
    }
    for (size_t i = 0; i + 6 < all.size(); ++i)
        EXPECT_GE(all[i + 6] - all[i], 1.0 - 1e-6) << "events " << i << " to " << i + 6;
    EXPECT_LE(all.size(), 61u);
    if (c.everyValue) {
        // The bars, the lamps, the chart and the hum log; within six a second each gets its turn.
        EXPECT_GE(heard, 7);
        for (int s = 0; s < sources; ++s) {
            if (!bySource[static_cast<size_t>(s)].empty()) {
                EXPECT_GE(bySource[static_cast<size_t>(s)].size(), 6u) << "control " << s;
            }
        }
    } else {
        // The clarity bar and its lamp, each twice a second.
        EXPECT_EQ(heard, 2);
        for (int s = 0; s < sources; ++s) {
            if (!bySource[static_cast<size_t>(s)].empty()) {
                EXPECT_GE(bySource[static_cast<size_t>(s)].size(), 19u) << "control " << s;
            }
        }
    }
    q.setPollingState(PollingState::none);
}

INSTANTIATE_TEST_SUITE_P(LiveValues, LiveEventBudgetTable,
                         ::testing::Values(LiveChangeCase{"EveryValueTogether", true},
                                           LiveChangeCase{"TheClarityReadingAlone", false}),
                         [](const ::testing::TestParamInfo<LiveChangeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CalibrationAccessibility, TheLampsAndTheChartSayTheirState) {
    QuorvellaneSwitch q;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    CalibrationPanelView page(q);
    q.setClarity(0.5f);
    q.setDetectedClarity(0.62);
    EXPECT_EQ(page.clarityLight()->accessibleName(),
              QStringLiteral("Clarity indicator: lit, above threshold"));
    q.setDetectedClarity(0.3);
    EXPECT_EQ(page.clarityLight()->accessibleName(),
              QStringLiteral("Clarity indicator: not lit, below threshold"));
    EXPECT_EQ(page.historyChart()->accessibleName(), QStringLiteral("Clarity history: no readings yet"));
    EXPECT_EQ(page.humLog()->accessibleName(), QStringLiteral("Hum log: no hums yet"));
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(page.spokenNotice());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
}

// A page change speaks the page's main text through the container's notification object.
TEST_F(WizardTest, APageChangeSpeaksThePagesMainText) {
    launch();
    SpokenNotice* spoken = nullptr;
    for (SpokenNotice* s : c().findChildren<SpokenNotice*>())
        if (s->parentWidget() == &c())
            spoken = s;
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spoken)->role(), QAccessible::Notification);
    connectDevice();
    ASSERT_TRUE(WizardDriver::waitFor([&] {
        return spoken->lastText().contains(QStringLiteral("Connection successful."));
    })) << spoken->lastText().toStdString();
    EXPECT_TRUE(spoken->lastText().startsWith(QStringLiteral("It's time to connect to the Quorvellane.")))
        << spoken->lastText().toStdString();
    forwardTo(wizardState::Calibration);
    ASSERT_TRUE(WizardDriver::waitFor([&] {
        return spoken->lastText().startsWith(QStringLiteral("It's time to calibrate your Quorvellane"));
    })) << spoken->lastText().toStdString();
    c().nextButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor(
        [&] { return !spoken->lastText().startsWith(QStringLiteral("It's time to calibrate")); }));
    const QString summary = spoken->lastText();
    EXPECT_FALSE(summary.isEmpty());
    // The summary lines, as the page shows them (the clarity on the page's 0-10 scale).
    EXPECT_TRUE(summary.startsWith(
        QStringLiteral("You have configured your Quorvellane with the following parameters:")))
        << summary.toStdString();
    EXPECT_TRUE(
        summary.contains(QStringLiteral("Clarity: ") + CalibrationPanelView::clarityText(q().clarity())))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("cutoff: ") + CalibrationPanelView::cutoffText(q().cutoff())))
        << summary.toStdString();
}

// The chart keeps no more readings than its window shows (the suggestions keep their own).
TEST_F(CalibrationHistoryTest, TheChartKeepsOnlyItsWindow) {
    const ClarityHistory& history = cal->historyChart()->history();
    EXPECT_DOUBLE_EQ(history.windowSeconds(), 10.0);
    cal->historyChart()->addReadings({{0.0, 2.0}, {5.0, 3.0}, {12.0, 4.0}, {30.0, 5.0}});
    EXPECT_EQ(history.recording().size(), history.window().size());
    EXPECT_LE(history.recordingSpan(), history.windowSeconds());
}
