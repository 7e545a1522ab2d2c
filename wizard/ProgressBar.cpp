#include "ProgressBar.h"

#include "ProgressBarAccessible.h"

#include <QAccessible>
#include <QEasingCurve>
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
      _backgroundColor(backgroundColor), _foregroundColor(foregroundColor),
      _animation(new QVariantAnimation(this)) {
    ProgressBarAccessible::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(10);
    _shownFraction = targetFraction();
    _animation->setEasingCurve(QEasingCurve::InQuad);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _shownFraction = v.toDouble();
        update();
    });
}

void ProgressBar::setValue(double value) {
    const bool changed = value != _value;
    _value = value;
    moveFill();
    if (changed) {
        emit valueChanged(value);
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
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

bool ProgressBar::isAnimating() const {
    return _animation->state() == QAbstractAnimation::Running;
}

void ProgressBar::moveFill() {
    const double target = targetFraction();
    _animation->stop();
    const int duration = animationDuration.load();
    if (duration <= 0 || target == _shownFraction) {
        _shownFraction = target;
        update();
        return;
    }
    _animation->setDuration(duration);
    _animation->setStartValue(_shownFraction);
    _animation->setEndValue(target);
    _animation->start();
}

QString ProgressBar::valueText() const {
    if (_formatter)
        return _formatter(_value, _maxValue);
    return QString::number(std::lround(targetFraction() * 100.0)) + QStringLiteral(" %");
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

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2.0;
    if (_backgroundEnabled) {
        painter.setBrush(_backgroundColor);
        painter.drawRoundedRect(track, radius, radius);
    }
    const qreal fill = std::clamp(_shownFraction, 0.0, 1.0) * track.width();
    if (fill > 0.0) {
        // A fill narrower than the bar's height is still a capsule: the track clips it.
        QPainterPath clip;
        clip.addRoundedRect(track, radius, radius);
        painter.setClipPath(clip);
        painter.setBrush(_foregroundColor);
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), std::max(fill, track.height()), track.height()), radius,
            radius);
    }
}
