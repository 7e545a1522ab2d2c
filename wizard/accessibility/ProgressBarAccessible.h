#pragma once

#include <QAccessibleWidget>

class ProgressBar;

// How assistive technology sees a ProgressBar: a progress bar with a current, a minimum and a
// maximum value, whose value text is the bar's own reading; a live reading's bar is a line of text
// whose name ends with that reading.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QWidget* widget);

    // Registers the factory once.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ProgressBar* bar() const;
};
