/*
 * Gives the button flags their order in the row and their texts; describe() follows rowOrder(), so
 * the order in which flags were combined does not matter.
 */
#include "ButtonOptions.h"

#include <QStringList>

const std::array<ButtonOptions, 6>& ButtonOptions::rowOrder() {
    static const std::array<ButtonOptions, 6> order{Cancel, Back, Next, Save, TryAgain, Close};
    return order;
}

QString ButtonOptions::label(ButtonOptions member) {
    if (member == Cancel)
        return QStringLiteral("Cancel");
    if (member == Back)
        return QStringLiteral("Back");
    if (member == Next)
        return QStringLiteral("Next");
    if (member == Save)
        return QStringLiteral("Save");
    if (member == TryAgain)
        return QStringLiteral("Try again");
    if (member == Close)
        return QStringLiteral("Close");
    // A value equal to none of the six gets an empty text.
    return {};
}

QString ButtonOptions::describe() const {
    QStringList names;
    // Next | Cancel gives "Cancel, Next".
    for (ButtonOptions member : rowOrder())
        if (contains(member))
            names << label(member);
    return names.join(QStringLiteral(", "));
}
