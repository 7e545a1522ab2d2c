/*
 * Builds the wizard's fonts from the application's font at each call, and gives its fixed colours,
 * padding and plain text labels.
 */
#include "TextStyles.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

QFont TextStyles::headline() {
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 1.5);
    return font;
}

QFont TextStyles::callout() {
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont TextStyles::caption() {
    QFont font = QApplication::font();
    // Eight points is the floor: a 10 point font gives 9, while an 8.5 point one gives 8, not 7.5.
    font.setPointSizeF(std::max(8.0, font.pointSizeF() - 1.0));
    return font;
}

QColor TextStyles::green() {
    return QColor(40, 160, 70);
}

QColor TextStyles::grey() {
    return QColor(142, 142, 147);
}

QColor TextStyles::blue() {
    return QColor(0, 88, 208);
}

QColor TextStyles::lightGrey() {
    return QColor::fromRgbF(0.9607843137254902f, 0.9607843137254902f, 0.9607843137254902f, 1.0f);
}

int TextStyles::padding() {
    return 8;
}

QLabel* TextStyles::label(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}
