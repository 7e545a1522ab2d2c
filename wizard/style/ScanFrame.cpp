/*
 * Draws a coloured band round one widget of a window, on a child widget laid over the window's
 * content. setTarget() puts event filters on the item and its ancestors up to the window; a move,
 * resize, show, hide or restacking of one of them leads to refresh(), which works out the band,
 * cuts it to the visible area and sets it as the frame's geometry and mask. paintEvent() then
 * fills the band. The filters must match the item's present chain of parents, so they are rebuilt
 * when the item or a parent changes.
 */
#include "ScanFrame.h"

#include "FocusRing.h"
#include "PagePalette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

ScanFrame::ScanFrame(QWidget* window) : QWidget(window), _window(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // A child that was never hidden explicitly would appear together with its window, before there
    // is an item to frame.
    hide();
}

ScanFrame::~ScanFrame() {
    unwatch();
}

void ScanFrame::setTarget(QWidget* item) {
    if (item && !_window->isAncestorOf(item))
        item = nullptr;
    if (item == _target)
        return;
    unwatch();
    // The former item may be deleted later; its connection would then hide the frame while it
    // surrounds the new item.
    disconnect(_gone);
    _target = item;
    // A deleted item hides the frame (its pointer is null by then).
    if (item)
        _gone = connect(item, &QObject::destroyed, this, &ScanFrame::hide);
    watch();
    refresh();
}

void ScanFrame::watch() {
    for (QWidget* w = _target; w && w != this; w = w->parentWidget()) {
        w->installEventFilter(this);
        _watched.append(w);
        // The window is watched too, since its size limits the visible area.
        if (w == _window)
            break;
    }
}

void ScanFrame::unwatch() {
    for (const QPointer<QWidget>& w : std::as_const(_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    _watched.clear();
}

bool ScanFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        // The item went elsewhere: what lies between it and the window is another chain.
        unwatch();
        if (_target && !_window->isAncestorOf(_target))
            _target = nullptr;
        watch();
        refresh();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        refresh();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QColor ScanFrame::colourFor(const QWidget* item) {
    const QColor page = item->parentWidget() ? PagePalette::behind(item->parentWidget()) : PagePalette::behind(item);
    return PagePalette::legible(item->palette().color(QPalette::Highlight), {page, PagePalette::face(item)},
                                PagePalette::markContrast);
}

QRect ScanFrame::outerRect() const {
    if (!_target)
        return {};
    // Round what the item shows, as the focus ring is (a radio button laid across the page: its
    // mark and text).
    const QRect item = FocusRing::ringRect(_target).translated(_target->mapTo(_window, QPoint(0, 0)));
    // An item whose ring is 100 by 30 at (20, 10) gives an outer rectangle of 108 by 38 at (16,
    // 6).
    return item.adjusted(-bandWidth, -bandWidth, bandWidth, bandWidth);
}

// The window, and inside it the viewport of every scroll area that the item lies in: what is
// outside a viewport is scrolled out of sight.
QRect ScanFrame::visibleArea() const {
    QRect area = _window->rect();
    for (QWidget* w = _target ? _target->parentWidget() : nullptr; w && w != _window; w = w->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (scroll && scroll->viewport() == w)
            area &= QRect(w->mapTo(_window, QPoint(0, 0)), w->size());
    }
    return area;
}

QRegion ScanFrame::shownRegion() const {
    if (isHidden())
        return {};
    return mask().translated(geometry().topLeft());
}

void ScanFrame::refresh() {
    if (!_target || !_target->isVisible()) {
        hide();
        return;
    }
    const QRect outer = outerRect();
    QRegion band = QRegion(outer) - QRegion(outer.adjusted(bandWidth, bandWidth, -bandWidth, -bandWidth));
    band &= visibleArea();
    if (band.isEmpty()) {
        hide();
        return;
    }
    setGeometry(outer);
    // A mask is in the widget's own coordinates, while the band was worked out in the window's.
    setMask(band.translated(-outer.topLeft()));
    raise();
    show();
    update();
}

void ScanFrame::paintEvent(QPaintEvent*) {
    if (!_target)
        return;
    QPainter painter(this);
    painter.setClipRegion(mask());
    const QColor colour = colourFor(_target);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), bandWidth), colour);
    // bottom() is the last row inside the rectangle: at a height of 38 it is 37, and the strip
    // covers rows 34 to 37.
    painter.fillRect(QRect(r.left(), r.bottom() - bandWidth + 1, r.width(), bandWidth), colour);
    painter.fillRect(QRect(r.left(), r.top(), bandWidth, r.height()), colour);
    painter.fillRect(QRect(r.right() - bandWidth + 1, r.top(), bandWidth, r.height()), colour);
}
