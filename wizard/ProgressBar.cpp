#include "ProgressBar.h"

#include "PagePalette.h"
#include "ProgressBarAccessible.h"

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
    for (const Move& move : _moves)
        shown -= move.delta * (1.0 - move.animation->currentValue().toDouble());
    return std::clamp(shown, 0.0, 1.0);
}

bool ProgressBar::isAnimating() const {
    return !_moves.empty();
}

void ProgressBar::dropMoves() {
    for (const Move& move : _moves)
        delete move.animation;
    _moves.clear();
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
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        _moves.erase(std::remove_if(_moves.begin(), _moves.end(),
                                    [animation](const Move& m) { return m.animation == animation; }),
                     _moves.end());
        animation->deleteLater();
        update();
    });
    _moves.push_back({animation, delta});
    animation->start();
    update();
}

QString ProgressBar::valueText() const {
    if (_formatter)
        return _formatter(_value, _maxValue);
    //: A bar's value as a percentage of its range, %1 the whole number (e.g. "35").
    return tr("%1 %").arg(QLocale().toString(static_cast<qlonglong>(std::lround(targetFraction() * 100.0))));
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

QColor ProgressBar::shownTrackColor() const {
    return PagePalette::track(palette(), _backgroundColor);
}

QColor ProgressBar::shownFillColor() const {
    const QColor page = PagePalette::behind(this);
    if (!_backgroundEnabled)
        return PagePalette::legible(_foregroundColor, {page}, PagePalette::markContrast);
    return PagePalette::legible(_foregroundColor, {page, shownTrackColor()}, PagePalette::markContrast);
}

void ProgressBar::paintEvent(QPaintEvent*) {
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
        // standing upright (its ends rounded by half its width), kept inside the track.
        QPainterPath clip;
        clip.addRoundedRect(track, radius, radius);
        painter.setClipPath(clip);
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
