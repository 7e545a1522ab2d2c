/*
 * Derives the wizard's colours from the palette in use and checks them by the WCAG contrast ratio,
 * so that they hold in light and dark themes. luminance() feeds contrast(), and legible() uses
 * that to push a colour towards white or black until it stands out. The ring, outline and grid
 * colours go through legible(), with behind() and face() finding the backgrounds a widget's
 * colours must stand out from. Nothing is cached: each call reads the palette it is given.
 */
#include "PagePalette.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Goes from `from` at t = 0 to `to` at t = 1; the result is opaque, whatever alpha the inputs had.
QColor mix(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb(), b = to.toRgb();
    auto part = [t](double x, double y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(part(a.red(), b.red()), part(a.green(), b.green()), part(a.blue(), b.blue()));
}

double leastContrast(const QColor& color, std::initializer_list<QColor> around) {
    // 21 is the highest ratio there is, black on white: 1.05 / 0.05. An empty list therefore
    // passes every reachable ratio.
    double least = 21.0;
    for (const QColor& other : around)
        least = std::min(least, PagePalette::contrast(color, other));
    return least;
}

} // namespace

double PagePalette::luminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double PagePalette::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor PagePalette::legible(const QColor& preferred, std::initializer_list<QColor> around, double ratio) {
    if (leastContrast(preferred, around) >= ratio)
        return preferred;
    // The smallest step towards white or towards black that is enough; failing both, the end
    // that comes closest.
    QColor best = preferred;
    double bestContrast = leastContrast(preferred, around);
    // Steps of 5%, white tried before black at each; step 20 is pure white or black.
    for (int step = 1; step <= 20; ++step) {
        for (const QColor end : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor candidate = mix(preferred, end, step / 20.0);
            const double reached = leastContrast(candidate, around);
            if (reached >= ratio)
                return candidate;
            if (reached > bestContrast) {
                best = candidate;
                bestContrast = reached;
            }
        }
    }
    // The ratio is not guaranteed here: backgrounds far apart in lightness can rule it out for
    // every candidate.
    return best;
}

QPalette PagePalette::page(const QPalette& window) {
    QPalette page = window;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Colours are read from `window`, not from the copy being changed, so the order of the two
        // lines does not matter.
        page.setColor(group, QPalette::Window, window.color(group, QPalette::Base));
        page.setColor(group, QPalette::WindowText, window.color(group, QPalette::Text));
    }
    return page;
}

QColor PagePalette::behind(const QWidget* widget) {
    // The nearest ancestor that fills its own background decides, and the walk ends at the window;
    // a null widget gives white.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return QColor(Qt::white);
}

QColor PagePalette::face(const QWidget* widget) {
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QComboBox*>(widget))
        return widget->palette().color(QPalette::Button);
    return behind(widget);
}

QColor PagePalette::focusRing(const QWidget* widget) {
    // The ring lies between the control's face and the page around it, so it must stand out from
    // both. The search starts at the parent because a control that fills itself would report its
    // own colour.
    const QColor page = widget->parentWidget() ? behind(widget->parentWidget()) : behind(widget);
    return legible(widget->palette().color(QPalette::Highlight), {page, face(widget)}, markContrast);
}

// An outline on a background: a shade between it and its text that stands out from it as a mark.
QColor PagePalette::outlineOn(const QColor& background, const QColor& text) {
    // Black text on white starts at grey 115 (255 - 0.55 × 255, rounded).
    return legible(mix(background, text, 0.55), {background}, markContrast);
}

QColor PagePalette::markOutline(const QWidget* widget) {
    return outlineOn(behind(widget), widget->palette().color(QPalette::WindowText));
}

QColor PagePalette::chartFrame(const QPalette& palette) {
    return outlineOn(palette.color(QPalette::Base), palette.color(QPalette::Text));
}

QColor PagePalette::chartGrid(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor mid = palette.color(QPalette::Mid);
    if (contrast(mid, base) >= gridContrast)
        return mid;
    // A fifth of the way to the text: 204 for black on white.
    return legible(mix(base, palette.color(QPalette::Text), 0.2), {base}, gridContrast);
}

QColor PagePalette::track(const QPalette& palette, const QColor& preferred) {
    // A track that cannot be told from the page would hide how far the bar goes.
    const QColor background = palette.color(QPalette::Window);
    if (luminance(background) >= 0.5 && luminance(preferred) >= 0.5 &&
        contrast(preferred, background) >= 1.25)
        return preferred;
    // Dark pages get here too, whatever colour was preferred: white text on black gives grey 38.
    return mix(background, palette.color(QPalette::WindowText), 0.15);
}

QColor PagePalette::onMark(const QColor& mark) {
    // White wins up to a luminance of about 0.18, black above it.
    return contrast(mark, Qt::white) >= contrast(mark, Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}
