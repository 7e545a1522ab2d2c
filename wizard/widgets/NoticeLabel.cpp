/*
 * Gives a label the accessible role of a notification, through an interface factory, and raises an
 * alert for each announced text.
 */
#include "NoticeLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* noticeAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("NoticeLabel") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    // Null lets Qt go on to other factories and base classes.
    return nullptr;
}

} // namespace

NoticeLabel::NoticeLabel(QWidget* parent) : QLabel(parent) {
    // The static initialiser runs once, so later labels do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    (void)installed;
    setWordWrap(true);
}

void NoticeLabel::announce(const QString& text) {
    setText(text);
    setAccessibleName(text);
    // Shown again so that the appearance itself is the event a screen reader presents.
    hide();
    show();
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
