// The parts the calibration page is built of: the frame both charts draw in (one rule for the plot
// area, the threshold line, the dashed suggestion line and the frame, in either palette), and the
// sliders' scales taken from the model's ranges.
#include "CalibrationPanelView.h"
#include "ChartFrame.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "PagePalette.h"
#include "ScaledSlider.h"
#include "TestPalettes.h"
#include "WizardTestSupport.h"

#include <QImage>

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

} // namespace
