#include "ScaledSlider.h"

#include <QAccessibleWidget>

#include <cmath>
#include <mutex>

namespace {

class ScaledSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScaledSliderAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}

    ScaledSlider* slider() const { return static_cast<ScaledSlider*>(widget()); }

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

} // namespace

ScaledSlider::ScaledSlider(int divisor, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), _divisor(divisor > 0 ? divisor : 1) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(scaledSliderFactory); });
}

void ScaledSlider::setScaledValue(double value) {
    if (std::isfinite(value))
        setValue(static_cast<int>(std::lround(value * _divisor)));
}
