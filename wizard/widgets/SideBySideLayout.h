#pragma once

#include <QLayout>

#include <vector>

// Lays out its items side by side, in columns of equal width, when the width it is given leaves
// every shown item at least as wide as the widest of them asks for (its size hint); else one above
// the other, each across the whole width. Side by side each item is as high as the row (up to its
// maximum); one above the other, the height beyond what they need is shared out equally. Items
// keep to the top: room they cannot take stays empty at the bottom. Hidden items take no room.
class SideBySideLayout : public QLayout {
public:
    explicit SideBySideLayout(QWidget* parent = nullptr);
    ~SideBySideLayout() override;

    // Whether the shown items stand side by side at this width (the layout's margins included).
    bool sideBySideAt(int width) const;
    // The narrowest width at which they do.
    int sideBySideWidth() const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    std::vector<QLayoutItem*> shown() const;
    int gap() const;
    int columnWidth(int inner, size_t columns) const;
    static int heightAt(QLayoutItem* item, int width);

    std::vector<QLayoutItem*> _items;
    // The last height asked for: the scroll area and the layouts above ask for the same width often.
    mutable int _hfwWidth = -1;
    mutable int _hfwHeight = -1;
};
