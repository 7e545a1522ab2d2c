/*
 * Keeps the threshold and the optional suggestion, asks for a repaint when either changes, and
 * gives derived charts the shared line drawing and a height limit that follows the font.
 */
#include "CalibrationChart.h"

#include "ChartFrame.h"

#include <QEvent>
#include <QPainter>

CalibrationChart::CalibrationChart(const QString& objectName, double threshold, QWidget* parent)
    : QWidget(parent), _threshold(threshold) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize CalibrationChart::sizeHint() const {
    return QSize(360, minimumSizeHint().height());
}

void CalibrationChart::setThreshold(double value) {
    if (value == _threshold)
        return;
    _threshold = value;
    update();
}

void CalibrationChart::setSuggestion(std::optional<double> value) {
    // Two empty optionals compare equal, so clearing an absent suggestion repaints nothing.
    if (value == _suggestion)
        return;
    _suggestion = value;
    update();
}

void CalibrationChart::drawLines(QPainter& p, const ChartFrame& frame, bool grip) const {
    if (_suggestion)
        frame.drawSuggestion(p, palette(), *_suggestion);
    frame.drawThreshold(p, palette(), _threshold, grip);
    frame.drawFrame(p, palette());
}

void CalibrationChart::keepHeightBounds() {
    // The hint is virtual, so the base constructor can't set this limit: a derived chart's
    // override isn't reachable yet. A least height of 80 gives a maximum of 240.
    setMaximumHeight(minimumSizeHint().height() * heightFactor);
}

void CalibrationChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        keepHeightBounds();
    QWidget::changeEvent(event);
}
