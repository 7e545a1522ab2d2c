/*
 * Speaks a text by making a one-pixel widget appear anew with that text as its accessible name,
 * and collects the plain label text that opens a page. speak() depends on the factory the
 * constructor registers, which gives the widget its notification role.
 */
#include "SpokenNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>

#include <mutex>

namespace {

QAccessibleInterface* spokenNoticeFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("SpokenNotice") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

SpokenNotice::SpokenNotice(QWidget* parent) : QWidget(parent) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(spokenNoticeFactory); });
    setFixedSize(1, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void SpokenNotice::speak(const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    // Without hiding first, show() would do nothing for a notice that is still up.
    hide();
    setAccessibleName(text);
    show();
    raise();
}

QString SpokenNotice::pageText(QWidget* page) {
    QStringList parts;
    if (!page)
        return QString();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Judged relative to the page, so a page not yet on screen still yields its text.
        if (!w->isVisibleTo(page))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            break;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text().simplified();
            if (!text.isEmpty() && label->textFormat() != Qt::RichText)
                parts << text;
        }
    }
    return parts.join(QLatin1Char(' '));
}
