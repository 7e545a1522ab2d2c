#include "SpokenNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>

#include <mutex>

namespace {

// Its name is the text to speak, read when asked: setting the text sends no event by itself, so
// each text costs assistive technology its hiding and its appearance.
class SpokenNoticeAccessible : public QAccessibleWidget {
public:
    explicit SpokenNoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<SpokenNotice*>(widget())->lastText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* spokenNoticeFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("SpokenNotice") && object && object->isWidgetType())
        return new SpokenNoticeAccessible(static_cast<QWidget*>(object));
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
    // Orca speaks a notification when it appears; a new name of one already shown is an event
    // "for an object other than the locus of focus", which it drops. So every text appears anew.
    _text = text;
    setVisible(false);
    show();
    raise();
}

QString SpokenNotice::pageText(QWidget* page) {
    QStringList parts;
    if (!page)
        return QString();
    for (QWidget* w : page->findChildren<QWidget*>()) {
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
