/*
 * Keeps a slider on whole integer steps and translates between them, the model's float and the
 * number the page shows. The constructor derives both divisors from the scale and fixes the range;
 * the setters round to the nearest step and leave clamping to QSlider. Screen readers go through
 * an accessible interface, made by a factory, that reads and writes the same scaled values.
 */
#include "ScaledSlider.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

class ScaledSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScaledSliderAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}

    ScaledSlider* slider() const { return static_cast<ScaledSlider*>(widget()); }

    // The value interface is a second base class, so the cast has to adjust the pointer before it
    // leaves as void*.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return slider()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->scaledValue(); }
    void setCurrentValue(const QVariant& value) override { slider()->setScaledValue(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->scaledMaximum(); }
    QVariant minimumValue() const override { return slider()->scaledMinimum(); }
    QVariant minimumStepSize() const override { return slider()->scaledStep(); }
};

QAccessibleInterface* scaledSliderFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ScaledSlider") && object && object->isWidgetType())
        return new ScaledSliderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The step nearest a model value, in single precision as the model keeps it.
int stepOf(float value, int stepsPerUnit) {
    return static_cast<int>(std::lround(value * static_cast<float>(stepsPerUnit)));
}

} // namespace

// With 100 steps per unit shown as 10, the divisor is 100 / 10 = 10, so step 58 reads 5.8. The
// inner max calls keep zero or negative scale entries from dividing by zero.
ScaledSlider::ScaledSlider(const SliderScale& scale, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), _stepsPerUnit(std::max(1, scale.stepsPerUnit)),
      _divisor(std::max(1, _stepsPerUnit / std::max(1, scale.shownPerUnit))) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(scaledSliderFactory); });
    setRange(stepOf(scale.minimum, _stepsPerUnit), stepOf(scale.maximum, _stepsPerUnit));
    setSingleStep(1);
    setPageStep(scale.pageStep);
}

// NaN and infinity have no nearest step, so they leave the slider where it is.
void ScaledSlider::setScaledValue(double value) {
    if (std::isfinite(value))
        setValue(static_cast<int>(std::lround(value * _divisor)));
}

void ScaledSlider::setModelValue(float value) {
    if (std::isfinite(value))
        setValue(stepOf(value, _stepsPerUnit));
}
