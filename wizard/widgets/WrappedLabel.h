#pragma once

#include <QLabel>

// A label that breaks its text into lines and never lets a layout give it less room than its whole
// text needs: its minimum size is the height of the text broken at `minimumTextWidth`. Laid out
// wider, the text takes fewer lines and the spare height stays empty, so nothing is cut off at
// any window size the layout allows.
class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    WrappedLabel(const QString& text, int minimumTextWidth, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // A label kept narrower than the room it is given (see readableWidth) breaks its text at its
    // own maximum width, however wide the layout asks about.
    int heightForWidth(int width) const override;

    // The widest that lines of text in this font are laid out: about 70 characters, a measure
    // that reads without losing the line.
    static int readableWidth(const QFont& font);
    // Keeps the label's lines to that measure (never below its minimum text width).
    void keepReadableWidth();

private:
    int _minimumTextWidth;
};
