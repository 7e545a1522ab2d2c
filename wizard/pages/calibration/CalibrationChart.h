#pragma once

#include "ChartFrame.h"

#include <QWidget>

#include <optional>

class QPainter;

// What the calibration page's two charts share: a setting drawn as the threshold line (the clarity
// threshold, the short/long cutoff) and a suggested value drawn as a dashed line, over what the
// chart plots, in a ChartFrame; as wide as the page gives it room for, and as high, from the
// height it needs (its minimum size hint) up to `heightFactor` times that.
class CalibrationChart : public QWidget {
    Q_OBJECT
public:
    void setThreshold(double value);
    double threshold() const { return _threshold; }
    void setSuggestion(std::optional<double> value);
    std::optional<double> suggestion() const { return _suggestion; }

    // The frame the chart draws in, at its size and in its font, and the plot area in it.
    virtual ChartFrame frame() const = 0;
    QRectF plotRect() const { return frame().plot(); }

    QSize sizeHint() const override;

    // How much taller than its least height a chart grows where the page has room.
    static constexpr int heightFactor = 3;

protected:
    CalibrationChart(const QString& objectName, double threshold, QWidget* parent);

    // Over what the chart plotted: the suggestion, the threshold (with a grip where it can be
    // dragged) and last the frame.
    void drawLines(QPainter& p, const ChartFrame& frame, bool grip) const;
    // The tallest the chart grows, from its least height in its font; a chart calls it once it is
    // built, and again when its font changes.
    void keepHeightBounds();
    void changeEvent(QEvent* event) override;

private:
    double _threshold;
    std::optional<double> _suggestion;
};
