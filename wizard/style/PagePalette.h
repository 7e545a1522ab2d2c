#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

class QWidget;

// The wizard's colours, taken from the desktop's palette so that a light and a dark theme both
// read well: the page is the palette's base colour with its text colour, the page list and the
// button row the window colours, the current page the highlight colours. Marks that carry meaning
// (bars, lamps, the focus ring) keep their hue where it stands out from what surrounds them and
// are lightened or darkened just enough where it does not.
class PagePalette {
public:
    // The WCAG minimums: text against its background, and marks (focus ring, bar fill, lamp)
    // against what is next to them.
    static constexpr double textContrast = 4.5;
    static constexpr double markContrast = 3.0;
    // The width of the focus ring, in logical pixels.
    static constexpr int focusRingWidth = 2;

    // The WCAG relative luminance of a colour (0 for black, 1 for white), and the contrast ratio
    // of two colours (1 to 21), in either order.
    static double luminance(const QColor& color);
    static double contrast(const QColor& a, const QColor& b);

    // `preferred`, or the nearest mix of it with white or black that has at least `ratio` against
    // every colour of `around`.
    static QColor legible(const QColor& preferred, std::initializer_list<QColor> around, double ratio);

    // The palette of the page area: the window palette with its base and text colours as window
    // and window text, in every colour group.
    static QPalette page(const QPalette& window);

    // The colour that a widget is drawn on: that of its nearest ancestor (or itself) that fills
    // its background, or else of its window.
    static QColor behind(const QWidget* widget);
    // The colour of a control's own face where it draws one (push buttons, drop-downs), else the
    // colour behind it.
    static QColor face(const QWidget* widget);

    // The focus ring of a control: the highlight colour, legible against the page and the face.
    static QColor focusRing(const QWidget* widget);
    // The outline of a radio button's or check box's mark: a shade between the page and its text
    // that stands out (3:1) from the page.
    static QColor markOutline(const QWidget* widget);
    // The track of a bar on a background: `preferred` where it is light on a light background
    // and stands out from it a little (1.25:1), else a shade of the background towards its text.
    static QColor track(const QPalette& palette, const QColor& preferred);
    // A chart's plot on the base colour: its frame stands out from the base as a mark does (3:1);
    // its grid lines are the mid colour where that can be told from the base (1.5:1), else a
    // shade of the base towards the text that can.
    static QColor chartFrame(const QPalette& palette);
    static QColor chartGrid(const QPalette& palette);
    static constexpr double gridContrast = 1.5;
    // The check mark on a lamp of this colour: white or black, whichever stands out more.
    static QColor onMark(const QColor& mark);

private:
    static QColor outlineOn(const QColor& background, const QColor& text);
};
