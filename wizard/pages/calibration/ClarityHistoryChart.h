#pragma once

#include "CalibrationChart.h"
#include "ClarityHistory.h"

#include <QPixmap>
#include <QStaticText>

#include <optional>
#include <vector>

class QPainter;
class QTimer;

// The strip chart of the last ten seconds of clarity readings on the pages' 0-10 scale: the
// readings as a line, the ones at or above the threshold set apart by a filled band, the threshold
// as a line that follows the slider and can be dragged by mouse, the suggested threshold as a
// dashed line, and a peak-hold mark at the highest reading shown. While readings run the newest is
// at the right edge; once they stop the chart stays as it was, saying so and over how many
// seconds, until readings start again. Drawn with the widget's palette (Base, Text, Highlight,
// Mid), so it follows a dark theme; the page puts `caption()` under it. Readings arrive in batches as the
// page takes them; the chart repaints at most every `repaintInterval` ms however fast they come.
class ClarityHistoryChart : public CalibrationChart {
    Q_OBJECT
public:
    enum class Phase { empty, live, stopped, lost };

    explicit ClarityHistoryChart(QWidget* parent = nullptr);

    void addReadings(const std::vector<ClaritySample>& readings);
    // A new run of readings: the chart empties and goes live.
    void startRun();
    void setPhase(Phase phase);
    Phase phase() const { return _phase; }

    const ClarityHistory& history() const { return _history; }
    // What the chart shows now, for the line under it.
    QString caption() const;
    // A short summary for assistive technology, e.g. "Clarity history: readings running, last
    // 10.0 s, peak 7.20, 120 readings at or above the threshold 5.00".
    QString spokenState() const;
    // Times the chart was painted (for the benchmark).
    int paintCount() const { return _paints; }

    // The threshold a press or drag at this height means (0-10, on the slider's 0.1 steps).
    double thresholdAt(double y) const;
    double yOf(double value) const;
    ChartFrame frame() const override;

    static constexpr int repaintInterval = 40;
    // The top of the value axis: clarity on the pages' 0-10 scale.
    static constexpr double scaleTop = 10.0;

    QSize minimumSizeHint() const override;

signals:
    // The user dragged the threshold line to this value.
    void thresholdDragged(double threshold);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scheduleRepaint();
    bool nearThreshold(double y) const;
    const QPixmap& staticLayer(const ChartFrame& frame);
    void drawReadings(QPainter& p, const ChartFrame& frame);
    void drawPeak(QPainter& p, const ChartFrame& frame, QPointF at, double value);

    // The chart draws its window only: the suggestions keep the visit's recording elsewhere, so
    // none beyond the window is kept here (at 500 readings a second 120 s of them are 940 KiB).
    ClarityHistory _history{10.0, 0.0};
    Phase _phase = Phase::empty;
    QTimer* _repaint;
    bool _dirty = false;
    bool _dragging = false;
    int _paints = 0;
    QPixmap _static;
    // What the static layer was drawn for: size, pixel ratio, palette and whether live.
    struct StaticKey {
        QSize size;
        qreal ratio = 0;
        qint64 palette = -1;
        bool live = false;
        bool operator==(const StaticKey& o) const {
            return size == o.size && ratio == o.ratio && palette == o.palette && live == o.live;
        }
    };
    StaticKey _staticKey;
    // The peak's label, laid out once per text and font.
    QStaticText _peakLabel;
    QFont _peakLabelFont;
    mutable QFont _measuredFont;
    mutable int _labelWidth = -1;
    mutable int _lineHeight = 0;
};
