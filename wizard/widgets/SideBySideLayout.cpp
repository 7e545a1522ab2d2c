/*
 * Arranges its shown items either as equal columns or as a stack, choosing by width alone.
 * sideBySideAt() makes that choice for both heightForWidth() and setGeometry(), so the height
 * promised to a parent belongs to the form later laid out. heightForWidth() remembers its last
 * answer, and invalidate() must run after each change to the items to drop it. The layout owns its
 * items until takeAt() hands one back.
 */
#include "SideBySideLayout.h"

#include <QWidget>

#include <algorithm>

SideBySideLayout::SideBySideLayout(QWidget* parent) : QLayout(parent) {}

SideBySideLayout::~SideBySideLayout() {
    for (QLayoutItem* item : _items)
        delete item;
}

void SideBySideLayout::addItem(QLayoutItem* item) {
    _items.push_back(item);
    invalidate();
}

int SideBySideLayout::count() const {
    return static_cast<int>(_items.size());
}

QLayoutItem* SideBySideLayout::itemAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return _items[static_cast<size_t>(index)];
}

// Ownership passes to the caller, since the destructor deletes just what is still in the list.
QLayoutItem* SideBySideLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = _items[static_cast<size_t>(index)];
    _items.erase(_items.begin() + index);
    invalidate();
    return item;
}

std::vector<QLayoutItem*> SideBySideLayout::shown() const {
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : _items)
        if (!item->isEmpty())
            out.push_back(item);
    return out;
}

// spacing() can be negative when no spacing is set, which would make items overlap; that counts as
// no gap.
int SideBySideLayout::gap() const {
    return std::max(0, spacing());
}

// Integer division rounds down: 610 px for three columns with gaps of 10 gives (610 - 20) / 3 =
// 196, and the 2 px left over stay empty at the right.
int SideBySideLayout::columnWidth(int inner, size_t columns) const {
    const int n = static_cast<int>(std::max<size_t>(1, columns));
    return (inner - gap() * (n - 1)) / n;
}

// Columns are equal, so the widest item sets the size of all: items asking for 120, 200 and 150
// with gaps of 10 and no margins need 3 * 200 + 20 = 620.
int SideBySideLayout::sideBySideWidth() const {
    const auto items = shown();
    int widest = 0;
    for (QLayoutItem* item : items)
        widest = std::max({widest, item->sizeHint().width(), item->minimumSize().width()});
    const int n = static_cast<int>(items.size());
    const QMargins m = contentsMargins();
    return m.left() + m.right() + n * widest + gap() * std::max(0, n - 1);
}

// A lone item takes the stacked path, which already gives it the whole width.
bool SideBySideLayout::sideBySideAt(int width) const {
    return shown().size() >= 2 && width >= sideBySideWidth();
}

int SideBySideLayout::heightAt(QLayoutItem* item, int width) {
    if (item->hasHeightForWidth())
        return std::max(item->heightForWidth(width), 0);
    return item->sizeHint().height();
}

int SideBySideLayout::heightForWidth(int width) const {
    if (width == _hfwWidth)
        return _hfwHeight;
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    const auto items = shown();
    int height = 0;
    if (sideBySideAt(width)) {
        const int column = columnWidth(inner, items.size());
        for (QLayoutItem* item : items)
            height = std::max(height, heightAt(item, column));
    } else {
        for (QLayoutItem* item : items)
            height += heightAt(item, inner);
        height += gap() * std::max(0, static_cast<int>(items.size()) - 1);
    }
    _hfwWidth = width;
    _hfwHeight = height + m.top() + m.bottom();
    return _hfwHeight;
}

// Its size as the narrow form (one above the other), as the page had before it could be wider.
QSize SideBySideLayout::sizeHint() const {
    QSize size;
    for (QLayoutItem* item : shown())
        size = QSize(std::max(size.width(), item->sizeHint().width()), size.height() + item->sizeHint().height());
    const int n = static_cast<int>(shown().size());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom() + gap() * std::max(0, n - 1));
}

// The width comes from the widest item and not from the whole row, so a parent can shrink the
// layout below sideBySideWidth() and reach the stacked form.
QSize SideBySideLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : shown())
        size = QSize(std::max(size.width(), item->minimumSize().width()),
                     size.height() + item->minimumSize().height());
    const int n = static_cast<int>(shown().size());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom() + gap() * std::max(0, n - 1));
}

Qt::Orientations SideBySideLayout::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

void SideBySideLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const auto items = shown();
    if (items.empty())
        return;
    if (sideBySideAt(rect.width())) {
        const int column = columnWidth(inner.width(), items.size());
        int x = inner.left();
        for (QLayoutItem* item : items) {
            const int height = std::min(inner.height(), item->maximumSize().height());
            item->setGeometry(QRect(x, inner.top(), column, height));
            x += column + gap();
        }
        return;
    }
    // Heights are measured first because the share of spare room depends on their sum. For 300 px,
    // items needing 100 and 60 and a gap of 10, needed is 170 and each item gets (300 - 170) / 2 =
    // 65 more. With too little room the share is 0 and the stack runs past the bottom.
    std::vector<int> heights;
    int needed = gap() * (static_cast<int>(items.size()) - 1);
    for (QLayoutItem* item : items) {
        heights.push_back(heightAt(item, inner.width()));
        needed += heights.back();
    }
    const int share = std::max(0, inner.height() - needed) / static_cast<int>(items.size());
    int y = inner.top();
    for (size_t i = 0; i < items.size(); ++i) {
        // The maximum limits just the extra height: an item never gets less than it needs. What it
        // cannot take is not passed on; the next item simply starts higher.
        const int height = std::max(heights[i], std::min(heights[i] + share, items[i]->maximumSize().height()));
        items[i]->setGeometry(QRect(inner.left(), y, inner.width(), height));
        y += height + gap();
    }
}

// The remembered height depends on the items' hints, so it is dropped before the base class passes
// the change on.
void SideBySideLayout::invalidate() {
    _hfwWidth = -1;
    QLayout::invalidate();
}
