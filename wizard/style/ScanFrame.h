#pragma once

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

// The frame round the item that scanning has reached: a band of ScanFrame::bandWidth logical pixels
// (so twice as many device pixels at scale 2) just outside the item's edge (round the part that
// the focus ring goes round: FocusRing::ringRect), round the focus ring that the item, holding
// the keyboard focus, shows inside it. Its colour is the focus ring's
// hue, made to stand out (3:1) from the page around the item and from the item's own face.
//
// It is a widget of its own over the window's content, so that it can be drawn outside the item;
// it follows the item wherever it moves or is resized, scrolled included, and is drawn only where
// the item's place can be seen (inside the viewport of every scroll area around it, and inside the
// window). The mouse goes through it to whatever is under it, it never takes the focus, and it is
// hidden while the item is hidden, gone, or in no place that can be seen.
class ScanFrame : public QWidget {
    Q_OBJECT
public:
    // The band's width in logical pixels: twice the focus ring's.
    static constexpr int bandWidth = 4;

    // A frame for items inside `window` (any widget whose children the items are).
    explicit ScanFrame(QWidget* window);
    ~ScanFrame() override;

    // The item framed; none hides the frame. An item outside the window is not framed.
    void setTarget(QWidget* item);
    QWidget* target() const { return _target; }

    // The frame's colour for an item.
    static QColor colourFor(const QWidget* item);
    // The whole band round the item, in the window's coordinates, before it is clipped.
    QRect outerRect() const;
    // Where the frame is drawn now, in the window's coordinates (empty while it is hidden).
    QRegion shownRegion() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watch();
    void unwatch();
    void refresh();
    QRect visibleArea() const;

    QWidget* _window;
    QPointer<QWidget> _target;
    // The item and the widgets between it and the window, whose moves move the item.
    QList<QPointer<QWidget>> _watched;
    QMetaObject::Connection _gone;
};
