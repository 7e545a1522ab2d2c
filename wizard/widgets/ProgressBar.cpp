#include "ProgressBar.h"

#include "PagePalette.h"
#include "ProgressBarAccessible.h"
#include "ShownNumbers.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<int> animationDuration{250};
}

ProgressBar::ProgressBar(double value, double maxValue, bool backgroundEnabled, QColor backgroundColor,
                         QColor foregroundColor, QWidget* parent)
    : QWidget(parent), _value(value), _maxValue(maxValue), _backgroundEnabled(backgroundEnabled),
      _backgroundColor(backgroundColor), _foregroundColor(foregroundColor) {
    ProgressBarAccessible::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(10);
    _target = targetFraction();
}

void ProgressBar::setValue(double value) {
    const bool changed = value != _value;
    _value = value;
    moveFill();
    if (changed) {
        emit valueChanged(value);
        if (_valueChangeSender)
            _valueChangeSender();
        else
            sendValueChange();
    }
}

void ProgressBar::sendValueChange() {
    if (_liveReading) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleValueChangeEvent event(this, _value);
    QAccessible::updateAccessibility(&event);
}

void ProgressBar::setMark(std::optional<double> value) {
    if (value == _mark)
        return;
    _mark = value;
    update();
}

void ProgressBar::setMaxValue(double maxValue) {
    _maxValue = maxValue;
    moveFill();
}

double ProgressBar::targetFraction() const {
    if (!(_maxValue > 0.0) || !std::isfinite(_value) || _value <= 0.0)
        return 0.0;
    return std::min(_value / _maxValue, 1.0);
}

double ProgressBar::shownFraction() const {
    // Each move still under way holds back the part of its change that it has not yet covered.
    // The result is a blend of recent targets, so it stays within the bar.
    double shown = _target;
    if (!_moves.empty()) {
        const int now = _clock->currentTime();
        const double duration = _clock->duration();
        const QEasingCurve& curve = _clock->easingCurve();
        for (const Move& move : _moves) {
            const double progress = (now - move.start) / duration;
            if (progress < 1.0)
                shown -= move.delta * (1.0 - curve.valueForProgress(std::max(0.0, progress)));
        }
    }
    return std::clamp(shown, 0.0, 1.0);
}

bool ProgressBar::isAnimating() const {
    return !_moves.empty();
}

void ProgressBar::dropMoves() {
    _moves.clear();
    if (_clock)
        _clock->stop();
}

int ProgressBar::fillPixels() const {
    return static_cast<int>(std::lround(fillWidth() * devicePixelRatioF()));
}

void ProgressBar::requestRepaint() {
    _requestedPixels = fillPixels();
    _requestedAt.start();
    update();
}

void ProgressBar::clockTicked() {
    // The clock ticks at the display's rate; the fill is drawn again only when it has moved by a
    // pixel, and no more often than the repaint interval (the last step comes when the clock ends).
    if (fillPixels() == _requestedPixels)
        return;
    if (_requestedAt.isValid() && _requestedAt.elapsed() < repaintInterval)
        return;
    requestRepaint();
}

void ProgressBar::moveFill() {
    // Readings may arrive far more often than an animation lasts (clarity frames stream at tens a
    // second, and the same duration is published again with every poll). Restarting one animation
    // from where the fill stands at each arrival would leave the fill crawling at the slow start of
    // the ease-in for as long as readings come; instead a change adds a move of its own and the
    // running ones go on, and a value set again changes nothing.
    const double target = targetFraction();
    const double delta = target - _target;
    _target = target;
    if (delta == 0.0)
        return;
    const int duration = animationDuration.load();
    if (duration <= 0) {
        dropMoves();
        requestRepaint();
        return;
    }
    if (!_clock) {
        _clock = new QVariantAnimation(this);
        _clock->setStartValue(0.0);
        _clock->setEndValue(1.0);
        _clock->setEasingCurve(QEasingCurve::InQuad);
        connect(_clock, &QVariantAnimation::valueChanged, this, &ProgressBar::clockTicked);
        connect(_clock, &QAbstractAnimation::finished, this, [this] {
            _moves.clear();
            if (fillPixels() != _requestedPixels)
                requestRepaint();
        });
    }
    // The clock's time starts again at the new move: the moves under way keep their place on it,
    // and those that have arrived are dropped.
    if (_clock->state() == QAbstractAnimation::Running) {
        const int now = _clock->currentTime();
        const int spent = _clock->duration();
        _moves.erase(std::remove_if(_moves.begin(), _moves.end(),
                                    [&](const Move& m) { return now - m.start >= spent; }),
                     _moves.end());
        for (Move& move : _moves)
            move.start -= now;
    } else {
        _moves.clear();
    }
    _moves.push_back({0, delta});
    if (_clock->state() == QAbstractAnimation::Running && _clock->duration() == duration) {
        _clock->setCurrentTime(0);
    } else {
        _clock->stop();
        _clock->setDuration(duration);
        _clock->start();
    }
}

QString ProgressBar::valueText() const {
    if (_formatter)
        return _formatter(_value, _maxValue);
    //: A bar's value as a percentage of its range, %1 the whole number (e.g. "35").
    return tr("%1 %").arg(QLocale().toString(static_cast<qlonglong>(std::lround(targetFraction() * 100.0))));
}

QString ProgressBar::stepText(double value, double maxValue) {
    //: The value of a bar that counts steps, for a screen reader: %1 the step done, %2 the steps.
    return tr("step %1 of %2").arg(ShownNumbers::decimal(value, 0), ShownNumbers::decimal(maxValue, 0));
}

void ProgressBar::setValueFormatter(std::function<QString(double, double)> formatter) {
    _formatter = std::move(formatter);
}

void ProgressBar::setAnimationDuration(int milliseconds) {
    animationDuration.store(milliseconds);
}

QSize ProgressBar::sizeHint() const {
    return QSize(160, 10);
}

QSize ProgressBar::minimumSizeHint() const {
    return QSize(40, 10);
}

void ProgressBar::updateColors() const {
    const QColor page = PagePalette::behind(this);
    const qint64 key = palette().cacheKey();
    if (key == _colorKey && page.rgba() == _colorBehind)
        return;
    _colorKey = key;
    _colorBehind = page.rgba();
    _cachedTrack = PagePalette::track(palette(), _backgroundColor);
    _cachedFill =
        _backgroundEnabled
            ? PagePalette::legible(_foregroundColor, {page, _cachedTrack}, PagePalette::markContrast)
            : PagePalette::legible(_foregroundColor, {page}, PagePalette::markContrast);
}

QColor ProgressBar::shownTrackColor() const {
    updateColors();
    return _cachedTrack;
}

QColor ProgressBar::shownFillColor() const {
    updateColors();
    return _cachedFill;
}

void ProgressBar::paintEvent(QPaintEvent*) {
    ++_paints;
    _requestedPixels = fillPixels();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2.0;
    if (_backgroundEnabled) {
        painter.setBrush(shownTrackColor());
        painter.drawRoundedRect(track, radius, radius);
    }
    const qreal fill = shownFraction() * track.width();
    if (fill > 0.0) {
        // The fill is exactly as wide as its share; one narrower than the bar is high is a capsule
        // standing upright (its ends rounded by half its width), kept inside the track. A wider one
        // has the track's own ends and lies within it.
        if (fill < track.height()) {
            QPainterPath clip;
            clip.addRoundedRect(track, radius, radius);
            painter.setClipPath(clip);
        }
        painter.setBrush(shownFillColor());
        const qreal fillRadius = std::min(fill, track.height()) / 2.0;
        painter.drawRoundedRect(QRectF(track.left(), track.top(), fill, track.height()), fillRadius,
                                fillRadius);
    }
    if (_mark && _maxValue > 0.0) {
        // A 2-pixel line in the text colour, across the track.
        painter.setClipping(false);
        const qreal x = std::clamp(*_mark / _maxValue, 0.0, 1.0) * (track.width() - 2.0);
        painter.fillRect(QRectF(track.left() + x, track.top(), 2.0, track.height()),
                         palette().color(QPalette::Text));
    }
}
