#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The text styles, colours and spacing of the wizard's pages.
class TextStyles {
public:
    static QFont headline();
    static QFont callout();
    static QFont caption();

    // The hues of the pages' marks: green for done and lit, grey for not lit, blue for readings,
    // the light grey for the bars' track on a light page. The bars and lamps draw them adapted to
    // the desktop's palette (PagePalette); text takes the palette's own colours.
    static QColor green();
    static QColor grey();
    static QColor blue();
    static QColor lightGrey();

    // The toolkit's standard spacing, used where the pages ask for the default padding.
    static int padding();

    // A one-line label of plain text in a style.
    static QLabel* label(const QString& text, const QFont& font, QWidget* parent = nullptr);
};
