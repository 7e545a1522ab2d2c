// The layout of the calibration page's two sections: side by side where each gets the width it
// asks for, else one above the other across the whole width, hidden items taking no room.
#include "SideBySideLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A widget that asks for a fixed size and can be laid out at any height for a width.
class Box : public QWidget {
public:
    Box(QSize hint, QWidget* parent) : QWidget(parent), _hint(hint) {}
    QSize sizeHint() const override { return _hint; }

private:
    QSize _hint;
};

struct Case {
    const char* name;
    int width;            // the width the layout is given
    bool secondShown;     // whether the second box is shown
    bool expectSideBySide;
};

// Boxes ask for 300 and 260 pixels; margins 10 on each side and a gap of 12: side by side needs
// 10 + 300 + 12 + 300 + 10 = 632 (each column as wide as the widest box asks for).
const Case cases[] = {
    {"wide enough for both", 700, true, true},
    {"exactly wide enough", 632, true, true},
    {"a pixel too narrow", 631, true, false},
    {"narrow", 400, true, false},
    {"one shown box takes the whole width", 700, false, false},
};

TEST(SideBySideLayout, TwoColumnsWhereBothFitElseOneAboveTheOther) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        auto* layout = new SideBySideLayout(&host);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        auto* first = new Box(QSize(300, 100), &host);
        auto* second = new Box(QSize(260, 80), &host);
        layout->addWidget(first);
        layout->addWidget(second);
        second->setVisible(c.secondShown);
        EXPECT_EQ(layout->sideBySideAt(c.width), c.expectSideBySide);

        const int height = layout->heightForWidth(c.width);
        host.resize(c.width, height);
        layout->setGeometry(QRect(0, 0, c.width, height));
        const QRect a = first->geometry();
        EXPECT_EQ(a.left(), 10);
        EXPECT_EQ(a.top(), 10);
        if (!c.secondShown) {
            EXPECT_EQ(a.width(), c.width - 20);
            continue;
        }
        const QRect b = second->geometry();
        if (c.expectSideBySide) {
            EXPECT_EQ(b.top(), a.top());
            EXPECT_EQ(b.left(), a.right() + 1 + 12);
            EXPECT_GE(a.width(), 300);
            EXPECT_GE(b.width(), 300);
            EXPECT_LE(b.right(), c.width - 10 - 1);
        } else {
            EXPECT_EQ(b.left(), a.left());
            EXPECT_EQ(a.width(), c.width - 20);
            EXPECT_EQ(b.width(), c.width - 20);
            EXPECT_GE(b.top(), a.bottom() + 1 + 12);
            EXPECT_GE(height, 10 + 100 + 12 + 80 + 10);
        }
    }
}

// The narrowest side-by-side width is the one the layout itself switches at.
TEST(SideBySideLayout, ItsSideBySideWidthIsWhereItSwitches) {
    QWidget host;
    auto* layout = new SideBySideLayout(&host);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    layout->addWidget(new Box(QSize(220, 50), &host));
    layout->addWidget(new Box(QSize(340, 50), &host));
    const int w = layout->sideBySideWidth();
    EXPECT_TRUE(layout->sideBySideAt(w));
    EXPECT_FALSE(layout->sideBySideAt(w - 1));
    EXPECT_GE(w, 4 + 340 + 8 + 340 + 4);
}

} // namespace
