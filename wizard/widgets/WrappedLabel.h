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

private:
    int _minimumTextWidth;
};
