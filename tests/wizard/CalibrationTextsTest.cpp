// The calibration page's texts that are put together from numbers and states: each state has a
// whole text of its own (so a translation can order it), and every number in them is written with
// the decimal separator of the language the wizard speaks.
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "ProgressBar.h"

#include <QAccessible>
#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Phase = ClarityHistoryChart::Phase;

// Readings every half second from 0 to 4.5 s, the highest 7.25, three at or above 5.
std::vector<ClaritySample> tenReadings() {
    // The third value lies exactly on the threshold of 5.00 named in the spoken texts, so the
    // count of 3 (5.0, 7.25 and 6.0) comes out only if a reading equal to the threshold counts.
    // Changing the list changes the peak, the count or the last time (index 9 times 0.5 s) that
    // the tests expect.
    const std::vector<double> values = {1.0, 2.0, 5.0, 7.25, 6.0, 3.0, 2.0, 1.5, 1.0, 0.5};
    std::vector<ClaritySample> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(ClaritySample{0.5 * static_cast<double>(i), values[i]});
    return out;
}

// The default locale for one test; the tests' own (English) comes back after it.
class WithLocale {
public:
    // QLocale() is the default at that moment, and the initializer runs before the body, so the
    // old default is kept before the new one replaces it.
    explicit WithLocale(const QLocale& locale) : _before(QLocale()) { QLocale::setDefault(locale); }
    ~WithLocale() { QLocale::setDefault(_before); }
    // A copy would set the old locale back when it dies, even while the original is still alive.
    WithLocale(const WithLocale&) = delete;
    WithLocale& operator=(const WithLocale&) = delete;

private:
    QLocale _before;
};

// Asks the widget the way a screen reader would. Without an interface the result is empty, so the
// comparison in the test fails instead of a null pointer being followed. The interface belongs to
// Qt and must not be deleted here.
QString accessibleText(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(text) : QString();
}

} // namespace

TEST(CalibrationTexts, TheChartSaysEachStateInAWholeText) {
    struct Case {
        Phase phase;
        // False with a phase other than empty means a run that started but brought no reading: its
        // text gives 0.0 s and leaves the peak out.
        bool readings;
        const char* spoken;
    };
    const Case cases[] = {
        {Phase::empty, false, "Clarity history: no readings yet"},
        {Phase::live, false,
         "Clarity history: readings running, last 0.0 s, 0 readings at or above the threshold 5.00"},
        {Phase::live, true,
         "Clarity history: readings running, last 4.5 s, peak 7.25, 3 readings at or above the threshold "
         "5.00"},
        {Phase::stopped, false,
         "Clarity history: stopped, last 0.0 s, 0 readings at or above the threshold 5.00"},
        {Phase::stopped, true,
         "Clarity history: stopped, last 4.5 s, peak 7.25, 3 readings at or above the threshold 5.00"},
        {Phase::lost, false,
         "Clarity history: readings stopped, dongle disconnected, last 0.0 s, 0 readings at or above the "
         "threshold "
         "5.00"},
        {Phase::lost, true,
         "Clarity history: readings stopped, dongle disconnected, last 4.5 s, peak 7.25, 3 readings at or "
         "above the "
         "threshold 5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken);
        ClarityHistoryChart chart;
        // The empty case starts no run, so it checks a chart as it is when new.
        if (c.phase != Phase::empty)
            chart.startRun();
        if (c.readings)
            chart.addReadings(tenReadings());
        // The phase comes last, so the stopped and lost texts are taken from a chart that already
        // holds its readings and must still report them.
        chart.setPhase(c.phase);
        EXPECT_EQ(chart.spokenState(), QString::fromUtf8(c.spoken));
    }
}

TEST(CalibrationTexts, TheHumLogSaysTheLastHumAndTheCounts) {
    struct Case {
        std::vector<double> hums;
        double cutoff;
        const char* spoken;
    };
    // A hum is long only above the cutoff; one equal to it is short. With 1.6, 0.4 and 2.0, a
    // cutoff of 1.6 leaves 2.0 as the one long hum, while a cutoff of 2.0 makes all three short.
    const Case cases[] = {
        {{}, 1.0, "Hum log: no hums yet"},
        {{0.8}, 1.0, "Hum log: last hum 0.80s, short; 1 hums: 1 short, 0 long"},
        {{0.8, 1.6}, 1.0, "Hum log: last hum 1.60s, long; 2 hums: 1 short, 1 long"},
        {{1.6, 0.4, 2.0}, 1.6, "Hum log: last hum 2.00s, long; 3 hums: 2 short, 1 long"},
        {{1.6, 0.4, 2.0}, 2.0, "Hum log: last hum 2.00s, short; 3 hums: 3 short, 0 long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken);
        HumLogView log;
        log.restart();
        for (double s : c.hums)
            ASSERT_TRUE(log.report(s));
        // Set after the hums are reported, so the log has to sort the ones it already holds by the
        // new cutoff.
        log.setCutoff(c.cutoff);
        EXPECT_EQ(log.spokenState(), QString::fromUtf8(c.spoken));
    }
}

TEST(CalibrationTexts, ThePageWritesItsNumbersWithTheLanguagesDecimalSeparator) {
    struct Case {
        float clarity;
        float cutoff;
        double reading;
        double hum;
        const char* clarityShown;
        const char* cutoffShown;
        const char* readingName;
        const char* humName;
    };
    // Clarity is shown at ten times the switch's value, so 0.35 becomes 3,50 and a reading of 0.07
    // becomes 0,70. Durations keep their scale and gain an "s".
    const Case cases[] = {
        {0.5f, 1.2f, 0.62, 1.25, "5,00", "1,20s", "Clarity reading 6,20", "Last hum duration 1,25s"},
        {0.35f, 0.85f, 0.07, 0.4, "3,50", "0,85s", "Clarity reading 0,70", "Last hum duration 0,40s"},
    };
    const WithLocale german(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clarityShown);
        QuorvellaneSwitch q;
        q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
        CalibrationPanelView page(q);
        // The values go in through the switch after the page is built, so the page must follow the
        // changes itself.
        q.setClarity(c.clarity);
        q.setCutoff(c.cutoff);
        q.setDetectedClarity(c.reading);
        q.setDetectedDuration(c.hum);
        EXPECT_EQ(page.clarityValue()->text(), QString::fromUtf8(c.clarityShown));
        EXPECT_EQ(page.cutoffValue()->text(), QString::fromUtf8(c.cutoffShown));
        // The sliders say what the page shows, the bars say their readings the same way.
        EXPECT_EQ(accessibleText(page.claritySlider(), QAccessible::Value),
                  QString::fromUtf8(c.clarityShown));
        EXPECT_EQ(accessibleText(page.cutoffSlider(), QAccessible::Value), QString::fromUtf8(c.cutoffShown));
        EXPECT_EQ(accessibleText(page.clarityBar(), QAccessible::Name), QString::fromUtf8(c.readingName));
        EXPECT_EQ(accessibleText(page.durationBar(), QAccessible::Name), QString::fromUtf8(c.humName));
    }
}

TEST(CalibrationTexts, SuggestionsChartAndHumLogWriteTheLanguagesNumbers) {
    const WithLocale german(QLocale(QLocale::German, QLocale::Germany));
    // Filled by hand: the text prints value as given and does not work out the midpoint, which for
    // 2.2 and 8.1 would be 5.15.
    Suggestions::Threshold threshold;
    threshold.value = 5.2;
    threshold.quiet = 2.2;
    threshold.medianPeak = 8.1;
    EXPECT_EQ(
        CalibrationPanelView::thresholdSuggestionText(threshold),
        QStringLiteral("Suggested threshold: 5,20, halfway between the quiet level (2,20) and the hums' "
                       "peaks (8,10)."));
    Suggestions::Cutoff cutoff;
    cutoff.value = 0.85;
    EXPECT_EQ(CalibrationPanelView::cutoffSuggestionText(cutoff),
              QStringLiteral("Suggested cutoff: 0,85s, between the short and the long hums."));

    ClarityHistoryChart chart;
    chart.startRun();
    chart.addReadings(tenReadings());
    chart.setPhase(Phase::stopped);
    EXPECT_EQ(chart.caption(), QStringLiteral("Stopped: the last 4,5 s of readings before Stop."));
    EXPECT_EQ(chart.spokenState(),
              QStringLiteral("Clarity history: stopped, last 4,5 s, peak 7,25, 3 readings at or above the "
                             "threshold 5,00"));
    // Only the phase changes here; the readings from the stopped run stay, so the same 4,5 s
    // appears in the other caption.
    chart.setPhase(Phase::lost);
    EXPECT_EQ(chart.caption(),
              QStringLiteral("Readings stopped: the dongle was disconnected. Shown: the last 4,5 s before."));

    HumLogView log;
    log.restart();
    ASSERT_TRUE(log.report(0.8));
    log.setCutoff(1.0);
    EXPECT_EQ(log.spokenState(), QStringLiteral("Hum log: last hum 0,80s, short; 1 hums: 1 short, 0 long"));
}
