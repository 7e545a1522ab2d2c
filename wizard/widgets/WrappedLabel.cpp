/*
 * Reports the height of the text wrapped at its minimum width as both minimum and preferred size,
 * so a layout reserves room for the narrowest case.
 */
#include "WrappedLabel.h"

#include <QFontMetrics>

#include <algorithm>

WrappedLabel::WrappedLabel(const QString& text, int minimumTextWidth, QWidget* parent)
    : QLabel(text, parent), _minimumTextWidth(minimumTextWidth) {
    // Plain text shows characters such as < literally instead of reading them as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QSize WrappedLabel::minimumSizeHint() const {
    // heightForWidth is taken for the label's full width including its margins.
    return QSize(_minimumTextWidth, heightForWidth(_minimumTextWidth));
}

QSize WrappedLabel::sizeHint() const {
    return minimumSizeHint();
}

int WrappedLabel::heightForWidth(int width) const {
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
}

int WrappedLabel::readableWidth(const QFont& font) {
    return QFontMetrics(font).averageCharWidth() * 70;
}

// Font and margins are read at the time of the call, so call this again after changing either. An
// average character of 7 px gives 490 px plus margins.
void WrappedLabel::keepReadableWidth() {
    const QMargins m = contentsMargins();
    setMaximumWidth(std::max(_minimumTextWidth, readableWidth(font()) + m.left() + m.right()));
}
