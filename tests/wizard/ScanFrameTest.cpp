// The frame round the item that scanning has reached: thicker than the focus ring, standing out
// from the page in a light and a dark palette, at the item's place however it moves or scrolls,
// and never in the way of the mouse or the focus. Built twice: at scale 1 and at scale 2.
#include "FocusRing.h"
#include "PagePalette.h"
#include "ScanFrame.h"
#include "TestPalettes.h"
#include "WizardDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A window laid out as the wizard's is: a page in the base colours inside a scroll area, above a
// button row in the window colours, with the focus ring on.
struct PageLike {
    PageLike() {
        window.resize(520, 360);
        auto* layout = new QVBoxLayout(&window);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        page = new QWidget;
        page->setPalette(PagePalette::page(window.palette()));
        page->setAutoFillBackground(true);
        auto* items = new QVBoxLayout(page);
        button = new QPushButton(QStringLiteral("Load Configuration File"));
        radio = new QRadioButton(QStringLiteral("Long/Short Mode"));
        check = new QCheckBox(QStringLiteral("Short hum"));
        slider = new QSlider(Qt::Horizontal);
        slider->setFocusPolicy(Qt::StrongFocus);
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(radio),
                           static_cast<QWidget*>(check), static_cast<QWidget*>(slider)})
            items->addWidget(w);
        items->addStretch();
        scroll->setWidget(page);
        layout->addWidget(scroll, 1);
        auto* row = new QHBoxLayout;
        row->addStretch();
        back = new QPushButton(QStringLiteral("Back"));
        next = new QPushButton(QStringLiteral("Next"));
        row->addWidget(back);
        row->addWidget(next);
        layout->addLayout(row);
        ring = new FocusRing(&window);
        ring->outlineMarks(page);
        frame = new ScanFrame(&window);
    }
    QList<QWidget*> items() const { return {button, radio, check, slider, back, next}; }

    QWidget window;
    QScrollArea* scroll;
    QWidget* page;
    QPushButton* button;
    QRadioButton* radio;
    QCheckBox* check;
    QSlider* slider;
    QPushButton* back;
    QPushButton* next;
    FocusRing* ring;
    ScanFrame* frame;
};

// Shows the window and waits until it can take the focus.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Moves the focus and the frame to an item, as scanning does.
void reach(ScanFrame* frame, QWidget* item) {
    item->setFocus(Qt::OtherFocusReason);
    frame->setTarget(item);
    WizardDriver::spin(20);
}

std::string nameOf(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString();
    return w->metaObject()->className();
}

// The test palettes, and each with a highlight colour that is too close to its page to be a mark
// there as it is (a desktop's accent colour may be anything).
QPalette paletteNamed(const std::string& name) {
    const bool dark = name.rfind("dark", 0) == 0;
    QPalette palette = dark ? TestPalettes::dark() : TestPalettes::light();
    if (name.find("faint") != std::string::npos) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Highlight, QColor(dark ? "#1d3b52" : "#a8d2f0"));
    }
    return palette;
}

class ScanFramePalettes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        _before = QApplication::palette();
        QApplication::setPalette(paletteNamed(GetParam()));
    }
    void TearDown() override { QApplication::setPalette(_before); }
    QPalette _before;
};

} // namespace

static_assert(ScanFrame::bandWidth >= 4 && ScanFrame::bandWidth > PagePalette::focusRingWidth);

// On every kind of item, on the page and in the button row: the band is the frame's colour for
// its whole width (in device pixels: the width times the scale), and that colour stands out 3:1
// from the page around the item, as drawn, and from the item's face.
TEST_P(ScanFramePalettes, TheBandIsThickAndStandsOutFromThePage) {
    PageLike ui;
    showActive(ui.window);
    for (QWidget* item : ui.items()) {
        SCOPED_TRACE(nameOf(item));
        reach(ui.frame, item);
        ASSERT_TRUE(ui.frame->isVisible());
        const QColor colour = ScanFrame::colourFor(item);
        EXPECT_GE(PagePalette::contrast(colour, PagePalette::behind(item->parentWidget())), PagePalette::markContrast);
        EXPECT_GE(PagePalette::contrast(colour, PagePalette::face(item)), PagePalette::markContrast);

        const QImage image = ui.window.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        if (const char* expected = std::getenv("QT_SCALE_FACTOR")) {
            EXPECT_EQ(scale, std::atof(expected));
        }
        const int band = qRound(ScanFrame::bandWidth * scale);
        const QRect outer = ui.frame->outerRect();
        const int x = qRound((outer.left() + outer.width() / 2) * scale);
        const int y = qRound((outer.top() + outer.height() / 2) * scale);
        const QPoint left(qRound(outer.left() * scale), y), top(x, qRound(outer.top() * scale));
        for (int d = 0; d < band; ++d) {
            EXPECT_EQ(image.pixelColor(left + QPoint(d, 0)), colour) << "left, " << d;
            EXPECT_EQ(image.pixelColor(top + QPoint(0, d)), colour) << "top, " << d;
        }
        // What is just outside the band is the page (or the row) the item is on.
        for (const QPoint outside : {left - QPoint(1, 0), top - QPoint(0, 1)}) {
            const QColor around = image.pixelColor(outside);
            EXPECT_EQ(around, PagePalette::behind(item->parentWidget()));
            EXPECT_GE(PagePalette::contrast(colour, around), PagePalette::markContrast);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ScanFramePalettes,
                         ::testing::Values("light", "dark", "light_faint_highlight", "dark_faint_highlight"),
                         [](const auto& info) { return std::string(info.param); });

// The band lies round the item's place in the window and goes with it: the item moved, resized,
// or the widget it is in moved.
TEST(ScanFrame, FollowsTheItemWhereverItGoes) {
    QWidget window;
    window.resize(400, 300);
    auto* box = new QWidget(&window);
    box->setGeometry(50, 40, 300, 200);
    auto* item = new QPushButton(QStringLiteral("Next"), box);
    item->setGeometry(10, 10, 80, 30);
    ScanFrame frame(&window);
    window.show();
    frame.setTarget(item);
    const int w = ScanFrame::bandWidth;
    auto expectAround = [&](const QRect& place) {
        const QRect outer = place.adjusted(-w, -w, w, w);
        EXPECT_EQ(frame.outerRect(), outer);
        EXPECT_EQ(frame.geometry(), outer);
        const QRegion band = QRegion(outer) - QRegion(place);
        EXPECT_EQ(frame.shownRegion(), band);
        EXPECT_TRUE(frame.isVisible());
    };
    {
        SCOPED_TRACE("at first");
        expectAround(QRect(60, 50, 80, 30));
    }
    item->move(120, 90);
    {
        SCOPED_TRACE("moved");
        expectAround(QRect(170, 130, 80, 30));
    }
    item->resize(100, 44);
    {
        SCOPED_TRACE("resized");
        expectAround(QRect(170, 130, 100, 44));
    }
    box->move(20, 10);
    {
        SCOPED_TRACE("its parent moved");
        expectAround(QRect(140, 100, 100, 44));
    }
    auto* other = new QPushButton(QStringLiteral("Back"), box);
    other->setGeometry(200, 150, 60, 30);
    frame.setTarget(other);
    EXPECT_FALSE(frame.isVisible()) << "a child added to a shown widget is hidden until shown";
    other->show();
    {
        SCOPED_TRACE("another item");
        expectAround(QRect(220, 160, 60, 30));
    }
    item->move(0, 0);
    EXPECT_EQ(frame.outerRect(), QRect(220, 160, 60, 30).adjusted(-w, -w, w, w)) << "the item left behind";
}

// In a scroll area the band is drawn only inside the viewport: not at all while the item is
// scrolled out, cut off at the viewport's edge while it is partly in.
TEST(ScanFrame, IsClippedToWhatTheScrollAreaShows) {
    QWidget window;
    window.resize(300, 240);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(20, 20, 200, 120);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->resize(180, 800);
    auto* item = new QPushButton(QStringLiteral("Save"), content);
    item->setGeometry(20, 400, 100, 40);
    scroll->setWidget(content);
    ScanFrame frame(&window);
    window.show();
    WizardDriver::spin(20);
    frame.setTarget(item);
    const QRect viewport(scroll->viewport()->mapTo(&window, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_FALSE(frame.isVisible()) << "scrolled out of sight";
    EXPECT_TRUE(frame.shownRegion().isEmpty());

    scroll->verticalScrollBar()->setValue(360); // the item 40 px below the viewport's top
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.outerRect(), QRect(viewport.left() + 20 - 4, viewport.top() + 40 - 4, 108, 48));
    EXPECT_EQ(frame.shownRegion(), QRegion(frame.outerRect()) - QRegion(frame.outerRect().adjusted(4, 4, -4, -4)));

    scroll->verticalScrollBar()->setValue(300); // 100 px down: 20 of its 40 px show
    EXPECT_TRUE(frame.isVisible());
    const QRegion shown = frame.shownRegion();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown - QRegion(viewport), QRegion()) << "nothing outside the viewport";
    EXPECT_EQ(shown.boundingRect().bottom(), viewport.bottom());
    EXPECT_EQ(shown.boundingRect().top(), viewport.top() + 100 - 4);

    scroll->verticalScrollBar()->setValue(0);
    EXPECT_FALSE(frame.isVisible()) << "scrolled out again";
}

// Hidden with the item, or with what the item is in, and shown again with it; gone with it.
TEST(ScanFrame, IsHiddenWhileTheItemIs) {
    QWidget window;
    window.resize(300, 200);
    auto* box = new QWidget(&window);
    box->setGeometry(10, 10, 200, 100);
    auto* item = new QPushButton(QStringLiteral("Next"), box);
    item->setGeometry(10, 10, 80, 30);
    ScanFrame frame(&window);
    frame.setTarget(item);
    EXPECT_FALSE(frame.isVisible()) << "the window is not shown yet";
    window.show();
    EXPECT_TRUE(frame.isVisible());
    item->hide();
    EXPECT_FALSE(frame.isVisible());
    item->show();
    EXPECT_TRUE(frame.isVisible());
    box->hide();
    EXPECT_FALSE(frame.isVisible());
    box->show();
    EXPECT_TRUE(frame.isVisible());
    frame.setTarget(nullptr);
    EXPECT_FALSE(frame.isVisible());
    frame.setTarget(item);
    EXPECT_TRUE(frame.isVisible());
    delete item;
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.target(), nullptr);

    QPushButton elsewhere(QStringLiteral("Close"));
    elsewhere.show();
    frame.setTarget(&elsewhere);
    EXPECT_EQ(frame.target(), nullptr) << "an item of another window";
    EXPECT_FALSE(frame.isVisible());
}

// A click where the band lies over another control reaches that control.
TEST(ScanFrame, TheMouseGoesThroughIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSpacing(0);
    auto* framed = new QPushButton(QStringLiteral("Lower"));
    auto* below = new QPushButton(QStringLiteral("Higher"));
    layout->addWidget(framed);
    layout->addWidget(below);
    ScanFrame frame(&window);
    showActive(window);
    reach(&frame, framed);
    bool clicked = false;
    QObject::connect(below, &QPushButton::clicked, [&] { clicked = true; });
    const QPoint onBand(frame.outerRect().center().x(), frame.outerRect().bottom() - 1);
    ASSERT_TRUE(frame.shownRegion().contains(onBand));
    ASSERT_TRUE(below->geometry().contains(onBand));
    EXPECT_EQ(window.childAt(onBand), below);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onBand);
    EXPECT_TRUE(clicked);
}

// The focus stays on the item it frames; Tab never lands on the frame, nor does a click on it.
TEST(ScanFrame, NeverTakesTheFocus) {
    PageLike ui;
    showActive(ui.window);
    reach(ui.frame, ui.button);
    EXPECT_EQ(QApplication::focusWidget(), ui.button);
    EXPECT_EQ(ui.frame->focusPolicy(), Qt::NoFocus);
    for (int i = 0; i < 2 * ui.items().size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), ui.frame) << i;
    }
    reach(ui.frame, ui.next);
    const QPoint corner = ui.frame->outerRect().topLeft() + QPoint(1, 1);
    QTest::mouseClick(ui.window.windowHandle(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(QApplication::focusWidget(), ui.next);
}
