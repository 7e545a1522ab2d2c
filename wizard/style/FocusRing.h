#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Draws a ring of PagePalette::focusRingWidth pixels, in PagePalette::focusRing's colour, just
// inside the edge of whichever control inside `scope` has the keyboard focus, whatever the style
// and however the focus got there (the styles' own marks are thin, faint, and shown only after a
// Tab press). It also outlines the round and square marks of the radio buttons and check boxes
// it is given, in PagePalette::markOutline's colour: the styles fill them with the base colour,
// which is the page's own, so that in a dark theme an unchosen mark would not show at all. It
// paints over a control after the control has painted itself, so it needs no widget of its own
// and changes no layout.
class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* scope);

    // The control the ring is drawn on now; none when the focus is outside the scope.
    QWidget* target() const { return _target; }
    // Where the ring goes on a control, in its own coordinates.
    static QRect ringRect(const QWidget* control);
    // Outlines the marks of every radio button and check box inside `page`.
    void outlineMarks(QWidget* page);
    // Where a radio button's or check box's mark is, in its own coordinates; empty for others.
    static QRect markRect(const QWidget* control);

signals:
    // The focus moved to a control of the scope (e.g. for a scroll area to bring it into view).
    void focusMoved(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* now);
    void paintOver(QWidget* control);

    QWidget* _scope;
    QPointer<QWidget> _target;
    bool _painting = false;
};
