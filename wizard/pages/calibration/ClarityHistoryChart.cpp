#include "ClarityHistoryChart.h"

#include "ChartFrame.h"
#include "ShownNumbers.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString pageScale(double value) {
    return ShownNumbers::twoDecimals(value);
}

QString oneDecimal(double seconds) {
    return ShownNumbers::decimal(seconds, 1);
}

constexpr double grabDistance = 6.0;    // pixels around the threshold line that take a drag
constexpr double thresholdSteps = 10.0; // a dragged threshold lands on the slider's 0.1 steps

} // namespace

ClarityHistoryChart::ClarityHistoryChart(QWidget* parent)
    : CalibrationChart(QStringLiteral("clarityHistory"), 5.0, parent), _repaint(new QTimer(this)) {
    setAccessibleName(spokenState());
    keepHeightBounds();
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    _repaint->setSingleShot(true);
    _repaint->setInterval(repaintInterval);
    connect(_repaint, &QTimer::timeout, this, [this] {
        if (_dirty)
            update();
    });
}

QSize ClarityHistoryChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return QSize(200, 96 + line);
}

void ClarityHistoryChart::addReadings(const std::vector<ClaritySample>& readings) {
    for (const ClaritySample& s : readings)
        _history.add(s.time, s.value);
    if (!readings.empty())
        scheduleRepaint();
}

void ClarityHistoryChart::startRun() {
    _history.clear();
    _phase = Phase::live;
    update();
}

void ClarityHistoryChart::setPhase(Phase phase) {
    if (phase == _phase)
        return;
    _phase = phase;
    update();
}

void ClarityHistoryChart::scheduleRepaint() {
    // Painting is coalesced: at most one repaint per interval, whatever the rate of readings.
    _dirty = true;
    if (!_repaint->isActive())
        _repaint->start();
}

QString ClarityHistoryChart::caption() const {
    switch (_phase) {
    case Phase::empty:
        //: Under the chart before any readings; "Show Clarity" is the button that starts them.
        return tr("Clarity history: press \"Show Clarity\" to see the last 10 seconds of readings.");
    case Phase::live:
        return tr("Clarity history: the last 10 seconds, newest on the right.");
    case Phase::stopped:
        //: Under the chart after "Stop" was pressed; %1 the seconds of readings it shows, e.g. "9.8".
        return tr("Stopped: the last %1 s of readings before Stop.").arg(oneDecimal(_history.windowSpan()));
    case Phase::lost:
        //: Under the chart after the dongle was unplugged; %1 the seconds of readings it shows, e.g. "9.8".
        return tr("Readings stopped: the dongle was disconnected. Shown: the last %1 s before.")
            .arg(oneDecimal(_history.windowSpan()));
    }
    return QString();
}

QString ClarityHistoryChart::spokenState() const {
    // One whole text for each state, with and without a peak, so a translation can order its parts.
    const QString span = oneDecimal(_history.windowSpan());
    const QString shownThreshold = pageScale(threshold());
    const int above = static_cast<int>(_history.countAtOrAbove(threshold()));
    const auto peak = _history.peak();
    switch (_phase) {
    case Phase::empty:
        return tr("Clarity history: no readings yet");
    case Phase::live:
        if (peak)
            //: For a screen reader while readings run: %1 the seconds of readings shown (e.g. "10.0"),
            //: %2 the highest reading shown, %n the count of readings at or above the threshold %3
            //: (clarity on the page's 0-10 scale, e.g. "5.00").
            return tr("Clarity history: readings running, last %1 s, peak %2, %n readings at or above the "
                      "threshold %3",
                      nullptr, above)
                .arg(span, pageScale(peak->value), shownThreshold);
        //: For a screen reader while readings run: %1 the seconds of readings shown (e.g. "10.0"),
        //: %n the count of readings at or above the threshold %2 (e.g. "5.00").
        return tr("Clarity history: readings running, last %1 s, %n readings at or above the threshold %2",
                  nullptr, above)
            .arg(span, shownThreshold);
    case Phase::stopped:
        if (peak)
            //: For a screen reader after "Stop": %1 the seconds of readings shown (e.g. "9.8"), %2 the
            //: highest reading shown, %n the count of readings at or above the threshold %3 (e.g. "5.00").
            return tr("Clarity history: stopped, last %1 s, peak %2, %n readings at or above the threshold "
                      "%3",
                      nullptr, above)
                .arg(span, pageScale(peak->value), shownThreshold);
        //: For a screen reader after "Stop": %1 the seconds of readings shown (e.g. "9.8"), %n the
        //: count of readings at or above the threshold %2 (e.g. "5.00").
        return tr("Clarity history: stopped, last %1 s, %n readings at or above the threshold %2", nullptr,
                  above)
            .arg(span, shownThreshold);
    case Phase::lost:
        if (peak)
            //: For a screen reader after the dongle was unplugged: %1 the seconds of readings shown
            //: (e.g. "9.8"), %2 the highest reading shown, %n the count of readings at or above the
            //: threshold %3 (e.g. "5.00").
            return tr("Clarity history: readings stopped, dongle disconnected, last %1 s, peak %2, %n "
                      "readings at or above the threshold %3",
                      nullptr, above)
                .arg(span, pageScale(peak->value), shownThreshold);
        //: For a screen reader after the dongle was unplugged: %1 the seconds of readings shown
        //: (e.g. "9.8"), %n the count of readings at or above the threshold %2 (e.g. "5.00").
        return tr("Clarity history: readings stopped, dongle disconnected, last %1 s, %n readings at or "
                  "above the threshold %2",
                  nullptr, above)
            .arg(span, shownThreshold);
    }
    return QString();
}

ChartFrame ClarityHistoryChart::frame() const {
    // The label width is measured once per font: measuring text shapes it, and the frame is asked
    // for at every press and move of the mouse.
    if (_labelWidth < 0 || _measuredFont != font()) {
        const QFontMetrics fm(font());
        _measuredFont = font();
        _labelWidth = fm.horizontalAdvance(QStringLiteral("10"));
        _lineHeight = fm.height();
    }
    return ChartFrame(size(), scaleTop, _labelWidth, _lineHeight, 1);
}

double ClarityHistoryChart::yOf(double value) const {
    return frame().yOf(value);
}

double ClarityHistoryChart::thresholdAt(double y) const {
    const double value = frame().valueAt(y);
    return std::clamp(std::round(value * thresholdSteps) / thresholdSteps, 0.0, scaleTop);
}

bool ClarityHistoryChart::nearThreshold(double y) const {
    return std::abs(y - yOf(threshold())) <= grabDistance;
}

void ClarityHistoryChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        plotRect().adjusted(0, -grabDistance, 0, grabDistance).contains(event->position()) &&
        nearThreshold(event->position().y())) {
        _dragging = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ClarityHistoryChart::mouseMoveEvent(QMouseEvent* event) {
    if (_dragging) {
        emit thresholdDragged(thresholdAt(event->position().y()));
        event->accept();
        return;
    }
    setCursor(nearThreshold(event->position().y()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ClarityHistoryChart::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragging && event->button() == Qt::LeftButton) {
        _dragging = false;
        emit thresholdDragged(thresholdAt(event->position().y()));
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The parts that do not change with the readings: the plot's background, the grid with its labels
// and the time axis, drawn once per size, palette and phase.
const QPixmap& ClarityHistoryChart::staticLayer(const ChartFrame& frame) {
    const qreal ratio = devicePixelRatioF();
    const bool live = _phase == Phase::live || _phase == Phase::empty;
    const StaticKey key{size(), ratio, palette().cacheKey(), live};
    if (key == _staticKey)
        return _static;
    _staticKey = key;
    _static = QPixmap((QSizeF(size()) * ratio).toSize());
    _static.setDevicePixelRatio(ratio);
    // Opaque (the window's colour around the plot): nothing under the chart is painted again with it.
    _static.fill(palette().color(QPalette::Window));
    QPainter p(&_static);
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    p.setFont(font());
    frame.drawPlotArea(p, pal);
    // The grid: 0, 2.5, 5, 7.5 and 10, labelled at 0, 5 and 10.
    frame.drawGrid(p, pal, {2.5, 5.0, 7.5});
    std::vector<std::pair<double, QString>> labels;
    for (int v : {0, 5, 10})
        labels.emplace_back(v, QLocale().toString(v));
    frame.drawValueLabels(p, pal, fm, labels);
    //: The left end of the time axis: %1 seconds ago (10), with a minus sign.
    const QString start = tr("−%1 s").arg(QLocale().toString(10));
    //: The right end of the time axis while readings run.
    QString end = tr("now");
    if (!live)
        //: The right end of the time axis once readings stopped: where the newest reading shown is.
        end = tr("last reading");
    frame.drawAxisEnds(p, pal, fm, start, end);
    return _static;
}

void ClarityHistoryChart::paintEvent(QPaintEvent*) {
    ++_paints;
    _dirty = false;
    QPainter p(this);
    const ChartFrame frame = this->frame();
    p.drawPixmap(0, 0, staticLayer(frame));
    // Everything below is drawn without antialiasing, in straight lines, rectangles and one line
    // of text: the rasteriser's fast paths, so a paint costs little at any rate of readings.
    p.setRenderHint(QPainter::Antialiasing, false);
    drawReadings(p, frame);
    drawLines(p, frame, true); // the threshold can be dragged
}

void ClarityHistoryChart::drawReadings(QPainter& p, const ChartFrame& frame) {
    const auto& window = _history.window();
    if (window.empty())
        return;
    const QRectF plot = frame.plot();
    // The right edge is the newest reading; ten seconds span the width.
    const double end = window.back().time;
    const double span = _history.windowSeconds();
    const auto xOf = [&](double t) { return plot.right() - (end - t) / span * plot.width(); };
    // One column per pixel: the lowest and highest reading that falls in it, so a fast stream
    // costs no more to draw than a slow one.
    const int columns = std::max(1, static_cast<int>(plot.width()));
    std::vector<double> lo(static_cast<size_t>(columns), 11.0), hi(static_cast<size_t>(columns), -1.0);
    for (const ClaritySample& s : window) {
        const int c = std::clamp(static_cast<int>(xOf(s.time) - plot.left()), 0, columns - 1);
        lo[static_cast<size_t>(c)] = std::min(lo[static_cast<size_t>(c)], s.value);
        hi[static_cast<size_t>(c)] = std::max(hi[static_cast<size_t>(c)], s.value);
    }
    // All columns in three calls: the bands, the spread lines, the trace.
    QVector<QRectF> bands;
    QVector<QLineF> spreads;
    QPolygonF trace;
    const double thresholdY = frame.yOf(threshold());
    // On a chart wider than the readings are many, a column's band reaches to the next reading's
    // column, so a hum reads as one band; a gap of more than a tenth of a second stays a gap.
    const int widestStep = std::max(1, static_cast<int>(0.1 / span * plot.width()));
    for (int c = 0; c < columns; ++c) {
        const size_t i = static_cast<size_t>(c);
        if (hi[i] < 0)
            continue;
        int next = c + 1;
        while (next < columns && next - c <= widestStep && hi[static_cast<size_t>(next)] < 0)
            ++next;
        const int step = next < columns && next - c <= widestStep ? next - c : 1;
        const double x = plot.left() + c + 0.5;
        const double high = frame.yOf(hi[i]);
        const double low = frame.yOf(lo[i]);
        if (hi[i] >= threshold()) // at or above the threshold: a band from the line up
            bands << QRectF(x - 0.5, high, step, thresholdY - high);
        trace << QPointF(x, frame.yOf((lo[i] + hi[i]) / 2.0));
        if (low - high > 1.5) // readings spread over more than a pixel
            spreads << QLineF(x, low, x, high);
    }
    const QPalette& pal = palette();
    QColor band = pal.color(QPalette::Highlight);
    band.setAlpha(110);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRects(bands);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.color(QPalette::Text), 1));
    p.drawLines(spreads);
    p.drawPolyline(trace);
    if (const auto peak = _history.peak())
        drawPeak(p, frame, QPointF(xOf(peak->time), frame.yOf(peak->value)), peak->value);
}

// Peak hold: a small triangle above the highest reading, with its value beside it.
void ClarityHistoryChart::drawPeak(QPainter& p, const ChartFrame& frame, QPointF at, double value) {
    const QRectF plot = frame.plot();
    const QPalette& pal = palette();
    const QFontMetrics fm(font());
    at.setX(std::clamp(at.x(), plot.left() + 4, plot.right() - 4));
    const QPointF mark[3] = {{at.x() - 4, at.y() - 8}, {at.x() + 4, at.y() - 8}, {at.x(), at.y() - 2}};
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Text));
    p.drawPolygon(mark, 3);
    p.setBrush(Qt::NoBrush);
    // Its value beside the mark: to the right, or to the left near the right edge.
    //: Beside the mark at the highest reading shown; %1 that reading, e.g. "7.20".
    const QString text = tr("peak %1").arg(pageScale(value));
    if (_peakLabel.text() != text || _peakLabelFont != font()) {
        _peakLabel.setText(text);
        _peakLabel.setTextFormat(Qt::PlainText);
        _peakLabel.prepare(QTransform(), font());
        _peakLabelFont = font();
    }
    const double w = _peakLabel.size().width() + 4;
    const double x = at.x() + 6 + w <= plot.right() ? at.x() + 6 : at.x() - 6 - w;
    const double y = std::clamp(at.y() - 5 - fm.height() / 2.0, plot.top(), plot.bottom() - fm.height());
    p.setPen(pal.color(QPalette::Text));
    p.drawStaticText(QPointF(x + 2, y), _peakLabel);
}
