#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

// A horizontal bar for a value against a maximum: a capsule track over the whole widget, and a
// capsule fill from the left edge whose width is min(value / maxValue, 1) of the widget's width.
// Changes of the fill are animated with an ease-in curve; each change is a move of its own that
// adds to the moves still running, so the fill reaches every value one animation after it was set,
// however often values arrive. All moves run on one animation, the bar's clock; while it runs the
// bar repaints only when the fill's drawn width changes, and at most every `repaintInterval` ms.
// Its accessible interface is a progress bar whose value text is `valueText()`.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    ProgressBar(double value, double maxValue, bool backgroundEnabled, QColor backgroundColor,
                QColor foregroundColor, QWidget* parent = nullptr);

    double value() const { return _value; }
    void setValue(double value);
    double maxValue() const { return _maxValue; }
    void setMaxValue(double maxValue);
    bool backgroundEnabled() const { return _backgroundEnabled; }
    QColor backgroundColor() const { return _backgroundColor; }
    QColor foregroundColor() const { return _foregroundColor; }
    // The colours drawn, after the palette: the track is the background colour on a light page
    // and a shade of the page on a dark one; the fill keeps the foreground's hue, lightened or
    // darkened where needed to stand out (3:1) from the track and the page.
    QColor shownTrackColor() const;
    QColor shownFillColor() const;

    // The part of the width the fill is heading for (0 to 1), and the part it covers now.
    double targetFraction() const;
    double shownFraction() const;
    // The fill's width in pixels as it is drawn now.
    double fillWidth() const { return shownFraction() * width(); }
    bool isAnimating() const;
    // Paints of the bar so far (for tests and the benchmark).
    int paintCount() const { return _paints; }
    // While the fill moves, the bar repaints at most this often (ms).
    static constexpr int repaintInterval = 20;

    // How the value reads to assistive technology, e.g. "3.50 of 10" (set by the page), or
    // "35 %" by default.
    QString valueText() const;
    void setValueFormatter(std::function<QString(double value, double maxValue)> formatter);
    // A formatter for a bar that counts the steps of a task: "step 3 of 6".
    static QString stepText(double value, double maxValue);

    // Who tells assistive technology that the value changed: by default the bar sends the value
    // change itself, at every change; a live bar's page sends it no more often than a screen
    // reader can follow (LiveAccessibility).
    void setValueChangeSender(std::function<void()> sender) { _valueChangeSender = std::move(sender); }
    // The value change event, as the bar sends it by default (for a live reading: the name change).
    void sendValueChange();
    // A bar that shows a live reading (not the progress of a task) is presented to assistive
    // technology as a line of text that says its value ("Clarity reading 5.80"), not as a progress
    // bar: a screen reader speaks a progress bar's changes as a percentage of its range, which
    // says nothing right about a clarity or a length in seconds.
    void setLiveReading(bool live) { _liveReading = live; }
    bool isLiveReading() const { return _liveReading; }

    // A mark across the bar at this value (the threshold a reading is compared with), or none.
    void setMark(std::optional<double> value);
    std::optional<double> mark() const { return _mark; }

    // Animations last this long (ms); 0 moves the fill at once (used by the screenshot renderer).
    static void setAnimationDuration(int milliseconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moveFill();
    void dropMoves();
    void clockTicked();
    void requestRepaint();
    // The fill's width in device pixels, as drawn: repaints that would not change it are skipped.
    int fillPixels() const;
    void updateColors() const;

    // One change of the fill still under way: `delta` of the width, begun at `start` on the clock's
    // time (ms, 0 being the newest move's start), covered on the ease-in curve in the clock's
    // duration.
    struct Move {
        int start;
        double delta;
    };

    double _value;
    double _maxValue;
    bool _backgroundEnabled;
    QColor _backgroundColor;
    QColor _foregroundColor;
    // The fraction the fill is heading for, and the moves that have not yet arrived there.
    double _target = 0.0;
    std::vector<Move> _moves;
    // Runs from 0 to 1 on the ease-in curve from the newest move's start (restarted by each move):
    // once it ends, every move has arrived.
    QVariantAnimation* _clock = nullptr;
    int _requestedPixels = -1; // the fill's width at the last repaint asked for, or painted
    QElapsedTimer _requestedAt;
    int _paints = 0;
    // The colours drawn, worked out again only when the palette or the page behind changes.
    mutable QColor _cachedTrack, _cachedFill;
    mutable qint64 _colorKey = -1;
    mutable QRgb _colorBehind = 0;
    std::function<QString(double, double)> _formatter;
    std::function<void()> _valueChangeSender;
    bool _liveReading = false;
    std::optional<double> _mark;
};
