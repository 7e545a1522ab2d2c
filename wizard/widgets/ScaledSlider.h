#pragma once

#include <QSlider>

// What a slider's whole steps stand for: the model's value from `minimum` to `maximum` in
// `stepsPerUnit` steps per unit, shown on the page as `shownPerUnit` times that value (clarity:
// 0-1 in steps of 0.01, shown as 0-10; the cutoff: 0.10-3.00 s in steps of 0.05 s, shown as
// seconds), with `pageStep` steps for Page Up and Page Down.
struct SliderScale {
    float minimum = 0.0f;
    float maximum = 1.0f;
    int stepsPerUnit = 1;
    int shownPerUnit = 1;
    int pageStep = 1;
};

// A horizontal slider over whole steps of a model value (see SliderScale). Assistive technology
// sees the value the page shows, not the step count: its accessible value is the scaled number
// (`steps / divisor`: Qt 6.4 sends no value text over AT-SPI, so the number itself must be the one
// a person reads), and its description is the formatted text the page sets.
class ScaledSlider : public QSlider {
    Q_OBJECT
public:
    explicit ScaledSlider(const SliderScale& scale, QWidget* parent = nullptr);

    // Steps per unit of the number the page shows.
    int divisor() const { return _divisor; }
    double scaledValue() const { return static_cast<double>(value()) / _divisor; }
    double scaledMinimum() const { return static_cast<double>(minimum()) / _divisor; }
    double scaledMaximum() const { return static_cast<double>(maximum()) / _divisor; }
    double scaledStep() const { return static_cast<double>(singleStep()) / _divisor; }
    void setScaledValue(double value);

    // The model's value at the slider's step, and the step nearest a model value.
    float modelValue() const { return static_cast<float>(value()) / static_cast<float>(_stepsPerUnit); }
    void setModelValue(float value);

private:
    int _stepsPerUnit;
    int _divisor;
};
