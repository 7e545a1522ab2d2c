#pragma once

#include "CalibrationChart.h"
#include "HumLog.h"

class QColor;
class QPainter;
class QRectF;

// The hum log as a chart: one bar per hum of the last ten, oldest on the left, its height its
// length in seconds against the cutoff line (solid, in the highlight colour), each with its
// length and SHORT or LONG under it; short hums are drawn hollow, long ones filled, so the marks
// do not rest on colour alone. A hum the wizard measured in the readings (rather than the device
// reported) has a dashed outline, and when long it is hatched rather than filled. The suggested
// cutoff is a dashed line. Moving the cutoff re-marks every bar at once. Drawn with the widget's
// palette.
class HumLogView : public CalibrationChart {
    Q_OBJECT
public:
    explicit HumLogView(QWidget* parent = nullptr);

    // A new answer of the device; true when it was a new hum.
    bool report(double seconds);
    // A hum the wizard measured; true when it was taken (a positive length).
    bool addMeasured(double seconds);
    void restart() { _log.restart(); }
    void restartAfter(double seconds) { _log.restartAfter(seconds); }
    const HumLog& log() const { return _log; }
    // The cutoff is the chart's threshold line.
    void setCutoff(double cutoff) { setThreshold(cutoff); }
    double cutoff() const { return threshold(); }

    // The mark under each hum of the log ("SHORT" or "LONG", in the shown language), oldest first,
    // against the current cutoff.
    QStringList marks() const;
    // For assistive technology: "Hum log: last hum 0.80s, short; 3 hums: 1 short, 2 long", and
    // when the last hum was measured by the wizard, that it was.
    QString spokenState() const;

    // The top of the chart's scale in seconds: 3, or the longest hum shown.
    double scaleTop() const;

    ChartFrame frame() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawHums(QPainter& p, const ChartFrame& frame) const;
    static void drawBar(QPainter& p, const QRectF& body, const QColor& colour, bool isShort, bool measured);
    void drawEmptyNote(QPainter& p, const ChartFrame& frame) const;
    static QString shortMark();
    static QString longMark();
    static QString axisLabel(int seconds);

    HumLog _log;
};
