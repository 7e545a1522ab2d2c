// The parts the calibration page is built of: the frame both charts draw in (one rule for the plot
// area, the threshold line, the dashed suggestion line and the frame, in either palette), the
// sliders' scales taken from the model's ranges, and the section the page shows twice.
#include "CalibrationPanelView.h"
#include "CalibrationSection.h"
#include "ChartFrame.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "PagePalette.h"
#include "ProgressBar.h"
#include "ScaledSlider.h"
#include "TestPalettes.h"
#include "WizardTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Types = QuorvellaneModelTypes;

// ---- The chart frame -------------------------------------------------------------------------

TEST(ChartFrameGeometry, ThePlotLeavesRoomForTheLabelsAndTheLinesUnderIt) {
    const struct {
        QSize size;
        int labelWidth, lineHeight, rowsBelow;
        QRectF plot;
    } rows[] = {
        // Left: the label, 4 to the plot, 2 more; top: half a line and 2; right: 2; under the
        // plot: 2, the lines of text, 2.
        {{360, 113}, 14, 17, 1, QRectF(20, 10.5, 338, 113 - 17 - 4 - 10.5)},
        {{360, 131}, 16, 17, 2, QRectF(22, 10.5, 336, 131 - 34 - 4 - 10.5)},
        {{200, 100}, 30, 20, 1, QRectF(36, 12, 162, 100 - 20 - 4 - 12)},
        // Too small for a plot: it keeps 10 × 10.
        {{20, 20}, 14, 17, 2, QRectF(20, 10.5, 10, 10)},
    };
    for (const auto& row : rows) {
        const ChartFrame frame(row.size, 10.0, row.labelWidth, row.lineHeight, row.rowsBelow);
        EXPECT_EQ(frame.plot(), row.plot) << row.size.width() << "x" << row.size.height();
    }
}

TEST(ChartFrameGeometry, ValuesRunFromTheBottomToTheTopAndBack) {
    for (const double top : {10.0, 3.0, 4.36}) {
        SCOPED_TRACE(top);
        const ChartFrame frame(QSize(360, 131), top, 16, 17, 2);
        const QRectF plot = frame.plot();
        EXPECT_DOUBLE_EQ(frame.yOf(0.0), plot.bottom());
        EXPECT_DOUBLE_EQ(frame.yOf(top), plot.top());
        EXPECT_DOUBLE_EQ(frame.yOf(top / 2), plot.center().y());
        // Outside the axis: on the frame's edge.
        EXPECT_DOUBLE_EQ(frame.yOf(-1.0), plot.bottom());
        EXPECT_DOUBLE_EQ(frame.yOf(top * 2), plot.top());
        for (const double v : {0.0, top * 0.1, top * 0.55, top})
            EXPECT_NEAR(frame.valueAt(frame.yOf(v)), v, 1e-9);
        EXPECT_DOUBLE_EQ(frame.lineRow(top * 0.3), std::round(frame.yOf(top * 0.3)));
    }
}

// What a chart shows of its lines and its frame, read from its pixels.
struct ChartPicture {
    QImage image;
    QRect plot; // the frame's columns and rows
    QColor highlight, text, frame;

    bool is(int x, int y, const QColor& c) const { return QColor(image.pixel(x, y)) == c; }
    // The rows inside the frame with more than half their pixels in this colour.
    std::vector<int> rowsOf(const QColor& c) const {
        std::vector<int> out;
        for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
            int count = 0;
            for (int x = plot.left() + 1; x < plot.right(); ++x)
                count += is(x, y, c);
            if (count * 2 > plot.width())
                out.push_back(y);
        }
        return out;
    }
};

struct ChartCase {
    const char* name;
    std::function<std::unique_ptr<CalibrationChart>()> make;
    double threshold;
    double suggestion;
    bool grip;
};

std::vector<ChartCase> chartCases() {
    return {
        {"clarity history", [] { return std::make_unique<ClarityHistoryChart>(); }, 3.4, 6.6, true},
        // No hums: the scale is 0-3 s; its note stays away from the lines' left part.
        {"hum log", [] { return std::make_unique<HumLogView>(); }, 2.4, 0.4, false},
    };
}

ChartPicture picture(CalibrationChart& chart, const QPalette& palette, const QRectF& plot) {
    chart.setPalette(palette);
    ChartPicture p;
    p.image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    p.plot = QRect(QPoint(static_cast<int>(plot.left()), static_cast<int>(std::ceil(plot.top()))),
                   QPoint(static_cast<int>(plot.right()), static_cast<int>(plot.bottom())));
    p.highlight = palette.color(QPalette::Highlight);
    p.text = palette.color(QPalette::Text);
    p.frame = PagePalette::chartFrame(palette);
    return p;
}

// Both charts draw their lines and their frame by one rule: the threshold two rows of the highlight
// colour across the plot and no further, the suggestion two rows dashed 6 on and 4 off, and the
// frame over both, its edges unbroken.
TEST(ChartFrameLines, BothChartsDrawTheirLinesAndTheirFrameAlike) {
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? TestPalettes::dark() : TestPalettes::light();
        for (const ChartCase& c : chartCases()) {
            SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
            auto chart = c.make();
            chart->resize(360, std::max(130, chart->minimumSizeHint().height()));
            chart->setThreshold(c.threshold);
            chart->setSuggestion(c.suggestion);
            const ChartPicture p = picture(*chart, palette, chart->plotRect());
            const int left = p.plot.left(), right = p.plot.right();

            // The threshold: two rows, from the frame to the frame, none of it outside.
            const std::vector<int> line = p.rowsOf(p.highlight);
            ASSERT_EQ(line.size(), 2u);
            EXPECT_EQ(line[1], line[0] + 1);
            for (const int y : line) {
                EXPECT_FALSE(p.is(left - 1, y, p.highlight)) << "row " << y;
                EXPECT_FALSE(p.is(right + 1, y, p.highlight)) << "row " << y;
                EXPECT_TRUE(p.is(left, y, p.frame)) << "row " << y;
                EXPECT_TRUE(p.is(right, y, p.frame)) << "row " << y;
                for (int x = left + 1; x < right; ++x)
                    ASSERT_TRUE(p.is(x, y, p.highlight)) << "row " << y << " column " << x;
            }
            // The grip, only on the line that can be dragged: 12 × 8 at the right end.
            const int gripRow = line[0] - 3;
            EXPECT_EQ(p.is(right - 3, gripRow, p.highlight), c.grip);
            EXPECT_EQ(p.is(right - 14, gripRow, p.highlight), c.grip);
            EXPECT_FALSE(p.is(right - 15, gripRow, p.highlight));
            EXPECT_FALSE(p.is(right - 2, gripRow, p.highlight));

            // The suggestion: two rows of dashes in the text colour, 6 pixels on and 4 off from the
            // frame's left edge (the first dash starts under the frame).
            std::vector<int> dashed;
            for (int y = p.plot.top() + 1; y < p.plot.bottom(); ++y) {
                int count = 0;
                for (int x = left + 1; x < left + 61; ++x)
                    count += p.is(x, y, p.text);
                if (count > 20)
                    dashed.push_back(y);
            }
            ASSERT_EQ(dashed.size(), 2u);
            EXPECT_EQ(dashed[1], dashed[0] + 1);
            for (const int y : dashed) {
                for (int x = left + 1; x < left + 61; ++x) {
                    const bool on = (x - left) % 10 < 6;
                    ASSERT_EQ(p.is(x, y, p.text), on) << "row " << y << " column " << x;
                }
            }

            // The frame's edges are whole, across the lines too.
            for (int y = p.plot.top() + 1; y < p.plot.bottom(); ++y) {
                ASSERT_TRUE(p.is(left, y, p.frame)) << "left edge, row " << y;
                ASSERT_TRUE(p.is(right, y, p.frame)) << "right edge, row " << y;
            }
        }
    }
}

// On a chart wider than the readings are many (two pixels and more between readings at 50 a
// second), a hum still reads as one band from the threshold up; a pause of half a second between
// two hums stays a gap.
TEST(ClarityHistoryChartBands, AHumIsOneBandOnAWideChartAndAPauseStaysAGap) {
    ClarityHistoryChart chart;
    chart.setPalette(TestPalettes::light());
    chart.resize(1200, std::max(200, chart.minimumSizeHint().height()));
    chart.setThreshold(3.4);
    chart.startRun();
    std::vector<ClaritySample> readings;
    const auto hum = [&](double from, double to) {
        for (double t = from; t < to; t += 0.02)
            readings.push_back({t, 8.0});
    };
    hum(0.0, 1.0);
    hum(1.5, 2.5);
    chart.addReadings(readings);
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRectF plot = chart.plotRect();
    const double span = chart.history().windowSeconds();
    const double end = readings.back().time;
    const auto xOf = [&](double t) { return static_cast<int>(plot.right() - (end - t) / span * plot.width()); };
    ASSERT_GT(plot.width() / (span * 50.0), 2.0) << "the chart must be wider than the readings are many";
    const int y = static_cast<int>(chart.yOf(6.0));
    const QColor base = TestPalettes::light().color(QPalette::Base);
    for (const auto& [from, to] : {std::pair{0.0, 0.98}, std::pair{1.5, 2.48}}) {
        for (int x = xOf(from) + 2; x < xOf(to) - 2; ++x)
            ASSERT_NE(image.pixelColor(x, y), base) << "a hole in the band at column " << x;
    }
    EXPECT_EQ(image.pixelColor(xOf(1.25), y), base) << "the pause between the hums is filled";
}

// ---- The sliders' scales ---------------------------------------------------------------------

TEST(SliderScales, TheStepsSpanTheModelsRangeAndAssistiveTechnologySeesThePagesNumbers) {
    const struct {
        const char* name;
        SliderScale scale;
        int minimum, maximum, divisor;
        double shownMinimum, shownMaximum, shownStep;
    } rows[] = {
        {"clarity",
         {Types::minClarity, Types::maxClarity, Types::clarityStepsPerUnit, Types::clarityPageFactor, 10},
         0,
         100,
         10,
         0.0,
         10.0,
         0.1},
        {"cutoff",
         {Types::minCutoff, Types::maxCutoff, Types::cutoffStepsPerSecond, 1, 4},
         2,
         60,
         20,
         0.1,
         3.0,
         0.05},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScaledSlider slider(row.scale);
        EXPECT_EQ(slider.minimum(), row.minimum);
        EXPECT_EQ(slider.maximum(), row.maximum);
        EXPECT_EQ(slider.divisor(), row.divisor);
        EXPECT_EQ(slider.singleStep(), 1);
        EXPECT_EQ(slider.pageStep(), row.scale.pageStep);
        EXPECT_DOUBLE_EQ(slider.scaledMinimum(), row.shownMinimum);
        EXPECT_DOUBLE_EQ(slider.scaledMaximum(), row.shownMaximum);
        EXPECT_DOUBLE_EQ(slider.scaledStep(), row.shownStep);
        // Every step is a model value that leads back to the same step, in single precision as the
        // model keeps it; the ends are the model's range.
        for (int step = slider.minimum(); step <= slider.maximum(); ++step) {
            slider.setValue(step);
            const float value = slider.modelValue();
            EXPECT_EQ(value, static_cast<float>(step) / static_cast<float>(row.scale.stepsPerUnit));
            slider.setValue(slider.minimum() == step ? slider.maximum() : slider.minimum());
            slider.setModelValue(value);
            ASSERT_EQ(slider.value(), step);
        }
        slider.setValue(slider.minimum());
        EXPECT_FLOAT_EQ(slider.modelValue(), row.scale.minimum);
        slider.setValue(slider.maximum());
        EXPECT_FLOAT_EQ(slider.modelValue(), row.scale.maximum);
        // Outside the range: the nearest end; not a number: no move.
        slider.setModelValue(row.scale.maximum * 2);
        EXPECT_EQ(slider.value(), slider.maximum());
        slider.setModelValue(std::nanf(""));
        EXPECT_EQ(slider.value(), slider.maximum());
        slider.setScaledValue(row.shownMinimum);
        EXPECT_EQ(slider.value(), slider.minimum());
    }
}

// The page's sliders are those scales: whatever the model's range, the slider ends on it.
TEST(SliderScales, ThePagesSlidersEndOnTheModelsRange) {
    QuorvellaneSwitch q;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    CalibrationPanelView page(q);
    const struct {
        ScaledSlider* slider;
        float minimum, maximum;
        std::function<float()> model;
    } rows[] = {
        {page.claritySlider(), Types::minClarity, Types::maxClarity, [&] { return q.clarity(); }},
        {page.cutoffSlider(), Types::minCutoff, Types::maxCutoff, [&] { return q.cutoff(); }},
    };
    for (const auto& row : rows) {
        row.slider->setValue(row.slider->maximum());
        EXPECT_FLOAT_EQ(row.model(), row.maximum);
        row.slider->setValue(row.slider->minimum());
        EXPECT_FLOAT_EQ(row.model(), row.minimum);
    }
    // The threshold line follows the slider on the page's scale.
    page.claritySlider()->setValue(page.claritySlider()->maximum());
    EXPECT_DOUBLE_EQ(page.historyChart()->threshold(), Types::maxClarity * Types::clarityPageFactor);
    page.cutoffSlider()->setValue(page.cutoffSlider()->maximum());
    EXPECT_DOUBLE_EQ(page.humLog()->cutoff(), static_cast<double>(Types::maxCutoff));
}

// ---- The section -----------------------------------------------------------------------------

CalibrationSection::Setup sectionSetup(bool caption, bool keepsItsSize, QWidget** chart) {
    CalibrationSection::Setup s;
    s.heading = QStringLiteral("Heading:");
    s.description = QStringLiteral("What to do.");
    s.startText = QStringLiteral("Show It");
    s.stopText = QStringLiteral("Stop");
    s.stopName = QStringLiteral("Stop the readings");
    s.scale = {Types::minCutoff, Types::maxCutoff, Types::cutoffStepsPerSecond, 1, 4};
    s.sliderName = QStringLiteral("The slider");
    s.barMaximum = 3.0;
    s.barName = QStringLiteral("The bar");
    s.barText = [](double v) { return QString::number(v, 'f', 2); };
    s.readingName = QStringLiteral("The line");
    s.readingKeepsItsSize = keepsItsSize;
    s.lights = {{QStringLiteral("A indicator"), QStringLiteral("A"), QString(), QString()},
                {QStringLiteral("B indicator"), QString(), QStringLiteral("on"), QStringLiteral("off")}};
    s.chart = [chart](QWidget* parent) { return *chart = new HumLogView(parent); };
    s.caption = caption;
    s.useText = QStringLiteral("Use");
    s.useName = QStringLiteral("Use the suggestion");
    s.objectNames = {"button", "value", "reading", "caption", "suggestion", "use"};
    return s;
}

TEST(CalibrationSectionParts, ItShowsWhatThePageTellsItAndUseMovesTheSlider) {
    for (const bool caption : {false, true}) {
        SCOPED_TRACE(caption ? "with a caption" : "without a caption");
        QWidget* chart = nullptr;
        CalibrationSection section(sectionSetup(caption, false, &chart));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(section.chart(), chart);
        EXPECT_EQ(chart->parentWidget(), &section);
        EXPECT_EQ(section.caption() != nullptr, caption);
        EXPECT_EQ(section.findChild<QLabel*>(QStringLiteral("caption")) != nullptr, caption);
        for (const char* name : {"button", "value", "reading", "suggestion", "use"})
            EXPECT_NE(section.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(section.slider()->accessibleName(), QStringLiteral("The slider"));
        EXPECT_EQ(section.bar()->accessibleName(), QStringLiteral("The bar"));
        EXPECT_EQ(section.useButton()->accessibleName(), QStringLiteral("Use the suggestion"));
        ASSERT_EQ(section.lights().size(), 2u);
        EXPECT_EQ(section.light(1)->spokenName(), QStringLiteral("B indicator: not lit, off"));
        EXPECT_EQ(section.light(0)->spokenName(), QStringLiteral("A indicator: not lit"));

        // The button's label and name, resting and running.
        const struct {
            bool running;
            const char* text;
            const char* name;
        } states[] = {{false, "Show It", "Show It"},
                      {true, "Stop", "Stop the readings"},
                      {false, "Show It", "Show It"}};
        for (const auto& state : states) {
            section.showRunning(state.running);
            EXPECT_EQ(section.startButton()->text().toStdString(), state.text);
            EXPECT_EQ(section.startButton()->accessibleName().toStdString(), state.name);
        }
        QSignalSpy pressed(&section, &CalibrationSection::startPressed);
        section.startButton()->click();
        EXPECT_EQ(pressed.count(), 1);

        // What the model holds moves the slider without telling the page it moved; the user's
        // move tells it the model's value.
        QSignalSpy moved(&section, &CalibrationSection::settingMoved);
        section.showSetting(1.2f, QStringLiteral("1.20s"));
        EXPECT_EQ(section.slider()->value(), 24);
        EXPECT_EQ(section.valueLabel()->text(), QStringLiteral("1.20s"));
        EXPECT_EQ(section.slider()->accessibleDescription(), QStringLiteral("1.20s"));
        EXPECT_EQ(moved.count(), 0);
        section.slider()->setValue(30);
        ASSERT_EQ(moved.count(), 1);
        EXPECT_FLOAT_EQ(moved.at(0).at(0).toFloat(), 1.5f);

        // "Use" is offered with a value only, and moves the slider there.
        EXPECT_FALSE(section.useButton()->isEnabled());
        EXPECT_TRUE(section.showSuggestion(QStringLiteral("Try 0.85s."), 0.85));
        EXPECT_FALSE(section.showSuggestion(QStringLiteral("Try 0.85s."), 0.85)); // the same words
        EXPECT_EQ(section.suggestionLabel()->text(), QStringLiteral("Try 0.85s."));
        ASSERT_TRUE(section.useButton()->isEnabled());
        section.useButton()->click();
        EXPECT_EQ(section.slider()->value(), 17); // 0.85 s on the slider's 0.05 s steps
        EXPECT_FLOAT_EQ(moved.last().at(0).toFloat(), 0.85f);
        EXPECT_TRUE(section.showSuggestion(QStringLiteral("Hum more."), std::nullopt));
        EXPECT_FALSE(section.useButton()->isEnabled());
        section.showReading(1.5, 1.2);
        EXPECT_DOUBLE_EQ(section.bar()->value(), 1.5);
        EXPECT_DOUBLE_EQ(section.bar()->maxValue(), 3.0);
    }
}

// A line under the bar that changes with every reading keeps the width of the widest text it has
// shown (a change then lays out nothing); any other line takes the width of its text.
TEST(CalibrationSectionParts, AFastReadingLineKeepsItsWidestWidth) {
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "keeps its size" : "takes its text's size");
        QWidget* chart = nullptr;
        CalibrationSection section(sectionSetup(false, keeps, &chart));
        QLabel* line = section.readingLine();
        const int height = line->fontMetrics().height();
        EXPECT_EQ(line->minimumHeight(), height);
        EXPECT_EQ(line->maximumHeight() == height, keeps);
        section.showReadingLine(QStringLiteral("Reading: 10.00"));
        const int wide = line->sizeHint().width();
        section.showReadingLine(QStringLiteral("Reading: 1"));
        EXPECT_EQ(line->text(), QStringLiteral("Reading: 1"));
        EXPECT_EQ(line->minimumWidth() == wide && line->maximumWidth() == wide, keeps);
        section.showReadingLine(QString());
        EXPECT_EQ(line->minimumWidth() == wide, keeps);
    }
}

} // namespace
