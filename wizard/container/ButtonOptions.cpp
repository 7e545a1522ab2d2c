#include "ButtonOptions.h"

#include <QCoreApplication>
#include <QStringList>

const std::array<ButtonOptions, 6>& ButtonOptions::rowOrder() {
    static const std::array<ButtonOptions, 6> order{Cancel, Back, Next, Save, TryAgain, Close};
    return order;
}

namespace {
struct Member {
    ButtonOptions member;
    const char* name;
};
// The labels as the source of their translations: the English label is also the member's name.
constexpr Member members[] = {
    //: A button of the wizard's button row.
    {ButtonOptions::Cancel, QT_TRANSLATE_NOOP("ButtonOptions", "Cancel")},
    //: A button of the wizard's button row: back to the page before.
    {ButtonOptions::Back, QT_TRANSLATE_NOOP("ButtonOptions", "Back")},
    //: A button of the wizard's button row: on to the next page.
    {ButtonOptions::Next, QT_TRANSLATE_NOOP("ButtonOptions", "Next")},
    //: A button of the wizard's button row: writes the settings to the device.
    {ButtonOptions::Save, QT_TRANSLATE_NOOP("ButtonOptions", "Save")},
    //: A button of the wizard's button row: tries to connect once more.
    {ButtonOptions::TryAgain, QT_TRANSLATE_NOOP("ButtonOptions", "Try again")},
    //: A button of the wizard's button row: closes the wizard.
    {ButtonOptions::Close, QT_TRANSLATE_NOOP("ButtonOptions", "Close")},
};

const char* nameOf(ButtonOptions member) {
    for (const Member& m : members)
        if (m.member == member)
            return m.name;
    return nullptr;
}
} // namespace

QString ButtonOptions::label(ButtonOptions member) {
    const char* name = nameOf(member);
    return name ? QCoreApplication::translate("ButtonOptions", name) : QString();
}

QString ButtonOptions::name(ButtonOptions member) {
    const char* name = nameOf(member);
    return name ? QString::fromLatin1(name) : QString();
}

QString ButtonOptions::describe() const {
    QStringList names;
    for (ButtonOptions member : rowOrder())
        if (contains(member))
            names << name(member);
    return names.join(QStringLiteral(", "));
}
