#pragma once

#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;
class QPalette;
class QSize;

// The frame the calibration page's charts plot in, and its one way of drawing: the plot area (room
// at the left for the value labels, half a line above for the top label, lines of text under it),
// the value axis from 0 at the bottom to `top` at the top, the grid, the labels, the frame, the
// threshold's line and the suggestion's dashed line. A chart draws its fixed parts first (plot area,
// grid, labels, axis under the plot), then what it plots, then the lines and last the frame, so
// that no line or value breaks the frame's edges.
class ChartFrame {
public:
    // The lines are two pixels high on whole pixel rows; the suggestion's dashes 6 pixels on, 4 off.
    static constexpr int lineWidth = 2;
    static constexpr double dashOn = 3; // in line widths
    static constexpr double dashOff = 2;

    // A chart of `size` with value labels up to `labelWidth` wide, text lines of `lineHeight` and
    // `rowsBelow` lines of text under the plot; values from 0 to `top`.
    ChartFrame(const QSize& size, double top, int labelWidth, int lineHeight, int rowsBelow);

    const QRectF& plot() const { return _plot; }
    double top() const { return _top; }
    // The height of a value in the plot (clamped into 0 to top), and the value at a height.
    double yOf(double value) const;
    double valueAt(double y) const;
    // The whole pixel row a line at this value is drawn on (its lower row).
    double lineRow(double value) const;

    // The fixed parts: the plot's background, grid lines at these values, the value labels at the
    // left of the plot, the axis's two ends under the plot.
    void drawPlotArea(QPainter& p, const QPalette& palette) const;
    void drawGrid(QPainter& p, const QPalette& palette, const std::vector<double>& values) const;
    void drawValueLabels(QPainter& p, const QPalette& palette, const QFontMetrics& fm,
                         const std::vector<std::pair<double, QString>>& labels) const;
    void drawAxisEnds(QPainter& p, const QPalette& palette, const QFontMetrics& fm, const QString& start,
                      const QString& end) const;
    // Over what the chart plots: the suggested value as a dashed line in the text colour, the
    // threshold as a solid line in the highlight colour (with a grip at the right end where it can be
    // dragged), and the frame.
    void drawSuggestion(QPainter& p, const QPalette& palette, double value) const;
    void drawThreshold(QPainter& p, const QPalette& palette, double value, bool grip) const;
    void drawFrame(QPainter& p, const QPalette& palette) const;

private:
    QRectF _plot;
    double _top;
};
