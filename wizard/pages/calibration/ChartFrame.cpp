/*
 * Fits a plot rectangle into a widget's size, then maps values to heights in it and back. The
 * constructor fixes the rectangle and the axis top, and no method changes them afterwards. Every
 * drawing method places its marks from that rectangle, so grid, labels and lines agree on where a
 * value lies. The painter's pen and brush are left as each method sets them.
 */
#include "ChartFrame.h"

#include "PagePalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

constexpr double labelGap = 4; // between a value label and the plot
constexpr double margin = 2;   // around the plot and the lines of text under it
constexpr int gripWidth = 12;  // the threshold line's grip, at its right end
constexpr int gripHeight = 8;
constexpr int gripInset = 2; // between the grip and the frame

} // namespace

// A top of zero or less becomes 1, since yOf() divides by it; the plot keeps at least 10 pixels
// each way, so valueAt() can divide by its height.
ChartFrame::ChartFrame(const QSize& size, double top, int labelWidth, int lineHeight, int rowsBelow)
    : _top(top > 0 ? top : 1.0) {
    const double left = labelWidth + labelGap + margin;
    const double plotTop = lineHeight / 2.0 + margin;
    // One margin above the text and one below it: 120 high with one 16-pixel row ends the plot at
    // 100.
    const double bottom = size.height() - rowsBelow * lineHeight - 2 * margin;
    _plot =
        QRectF(left, plotTop, std::max(10.0, size.width() - left - margin), std::max(10.0, bottom - plotTop));
}

double ChartFrame::yOf(double value) const {
    return _plot.bottom() - std::clamp(value, 0.0, _top) / _top * _plot.height();
}

// Not clamped, unlike yOf(): a height above the plot gives more than top, one below it a negative
// value, so callers limit the result themselves.
double ChartFrame::valueAt(double y) const {
    return (_plot.bottom() - y) / _plot.height() * _top;
}

double ChartFrame::lineRow(double value) const {
    return std::round(yOf(value));
}

void ChartFrame::drawPlotArea(QPainter& p, const QPalette& palette) const {
    p.fillRect(_plot, palette.color(QPalette::Base));
}

void ChartFrame::drawGrid(QPainter& p, const QPalette& palette, const std::vector<double>& values) const {
    p.setPen(QPen(PagePalette::chartGrid(palette), 1));
    for (double v : values)
        p.drawLine(QPointF(_plot.left(), yOf(v)), QPointF(_plot.right(), yOf(v)));
}

void ChartFrame::drawValueLabels(QPainter& p, const QPalette& palette, const QFontMetrics& fm,
                                 const std::vector<std::pair<double, QString>>& labels) const {
    p.setPen(palette.color(QPalette::Text));
    for (const auto& [value, text] : labels)
        p.drawText(QRectF(0, yOf(value) - fm.height() / 2.0, _plot.left() - labelGap, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
}

void ChartFrame::drawAxisEnds(QPainter& p, const QPalette& palette, const QFontMetrics& fm,
                              const QString& start, const QString& end) const {
    const QRectF under(_plot.left(), _plot.bottom() + margin, _plot.width(), fm.height());
    p.setPen(palette.color(QPalette::Text));
    p.drawText(under, Qt::AlignLeft | Qt::AlignTop, start);
    p.drawText(under, Qt::AlignRight | Qt::AlignTop, end);
}

void ChartFrame::drawSuggestion(QPainter& p, const QPalette& palette, double value) const {
    // Flat caps keep the dashes at their set length; square ones would lengthen each into the
    // gaps.
    QPen dashed(palette.color(QPalette::Text), lineWidth, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({dashOn, dashOff});
    p.setPen(dashed);
    const double y = lineRow(value);
    p.drawLine(QPointF(_plot.left(), y), QPointF(_plot.right(), y));
}

void ChartFrame::drawThreshold(QPainter& p, const QPalette& palette, double value, bool grip) const {
    const QColor color = palette.color(QPalette::Highlight);
    const double y = lineRow(value);
    // Centred on a whole row, the bar covers full pixels: y 55 fills 54 to 56.
    p.fillRect(QRectF(_plot.left(), y - lineWidth / 2, _plot.width(), lineWidth), color);
    if (grip)
        p.fillRect(QRectF(_plot.right() - gripInset - gripWidth, y - gripHeight / 2, gripWidth, gripHeight),
                   color);
}

void ChartFrame::drawFrame(QPainter& p, const QPalette& palette) const {
    p.setPen(QPen(PagePalette::chartFrame(palette), 1));
    // A brush left from earlier drawing would fill the rectangle and hide the chart.
    p.setBrush(Qt::NoBrush);
    p.drawRect(_plot);
}
