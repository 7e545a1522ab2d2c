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

    // The standard colours of the pages. The blue of the page list keeps white text readable
    // (contrast above 4.5:1); the light grey is the bars' track.
    static QColor green();
    static QColor grey();
    static QColor blue();
    static QColor lightGrey();

    // The toolkit's standard spacing, used where the pages ask for the default padding.
    static int padding();

    // A one-line label of plain text in a style.
    static QLabel* label(const QString& text, const QFont& font, QWidget* parent = nullptr);
};
