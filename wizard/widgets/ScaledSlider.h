#pragma once

#include <QSlider>

// A horizontal slider over whole steps whose value means `steps / divisor` (the clarity threshold
// 0-100 means 0.0-10.0, the cutoff 2-60 means 0.10-3.00 s). Assistive technology sees the value the
// page shows, not the step count: its accessible value is the scaled number (Qt 6.4 sends no
// value text over AT-SPI, so the number itself must be the one a person reads), and its
// description is the formatted text the page sets.
class ScaledSlider : public QSlider {
    Q_OBJECT
public:
    ScaledSlider(int divisor, QWidget* parent = nullptr);

    int divisor() const { return _divisor; }
    double scaledValue() const { return static_cast<double>(value()) / _divisor; }
    double scaledMinimum() const { return static_cast<double>(minimum()) / _divisor; }
    double scaledMaximum() const { return static_cast<double>(maximum()) / _divisor; }
    double scaledStep() const { return static_cast<double>(singleStep()) / _divisor; }
    void setScaledValue(double value);

private:
    int _divisor;
};
