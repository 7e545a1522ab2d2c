/*
 * Presents a bar to assistive technology by asking the bar for its value, range and text at each
 * call, so no copy can go stale. Once install() has registered the factory, Qt creates these
 * objects on demand. For a live reading the role becomes static text and the value joins the name,
 * which fits the name-changed event the bar then sends.
 */
#include "ProgressBarAccessible.h"

#include "ProgressBar.h"

#include <QCoreApplication>

#include <mutex>

namespace {
QAccessibleInterface* progressBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ProgressBar") && object && object->isWidgetType())
        return new ProgressBarAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

ProgressBarAccessible::ProgressBarAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

void ProgressBarAccessible::install() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(progressBarFactory); });
}

// The cast relies on the factory having matched the class name before creating this object.
ProgressBar* ProgressBarAccessible::bar() const {
    return static_cast<ProgressBar*>(widget());
}

QString ProgressBarAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return bar()->valueText();
    if (t == QAccessible::Name && bar()->isLiveReading())
        //: How a screen reader names a bar of a live reading: %1 the bar's name (e.g. "Clarity
        //: reading"), %2 its value (e.g. "3.50").
        return QCoreApplication::translate("ProgressBarAccessible", "%1 %2")
            .arg(QAccessibleWidget::text(t), bar()->valueText());
    return QAccessibleWidget::text(t);
}

QAccessible::Role ProgressBarAccessible::role() const {
    return bar()->isLiveReading() ? QAccessible::StaticText : QAccessible::ProgressBar;
}

void* ProgressBarAccessible::interface_cast(QAccessible::InterfaceType t) {
    // Qt finds the value methods below through this answer; the base class does not know of the
    // second interface.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant ProgressBarAccessible::currentValue() const {
    return bar()->value();
}

QVariant ProgressBarAccessible::maximumValue() const {
    return bar()->maxValue();
}

QVariant ProgressBarAccessible::minimumValue() const {
    return 0.0;
}

QVariant ProgressBarAccessible::minimumStepSize() const {
    return 0.0;
}
