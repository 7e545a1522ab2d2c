// The window on a small screen (1280 × 800 at scale 2): it fits the available area, also with a
// frame saved on a larger screen; a page that needs more room scrolls, and the button row stays
// in view on every page.
#include "AppDelegate.h"
#include "CalibrationPanelView.h"
#include "DialogFileChooser.h"
#include "WizardTestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The button's whole rectangle inside the window's, and the window's frame on the screen.
void expectButtonsInView(QMainWindow* window, ContainerView& c, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(available().contains(window->frameGeometry())) << where;
    int shown = 0;
    for (ButtonOptions member : ButtonOptions::rowOrder()) {
        QPushButton* b = c.button(member);
        if (b->isHidden())
            continue;
        ++shown;
        const QRect inWindow(b->mapTo(window, QPoint(0, 0)), b->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << b->text().toStdString();
    }
    EXPECT_GT(shown, 0);
}

} // namespace

TEST(SmallScreen, TheScreenIsTheSmallOne) {
    EXPECT_EQ(available().size(), QSize(640, 400));
}

TEST(WindowFit, FittedMovesAndShrinksOnlyAsNeeded) {
    const QRect screen(0, 0, 640, 400);
    const QMargins frame(2, 20, 2, 2);
    struct Case {
        const char* name;
        QRect geometry;
        QRect expected;
    };
    const Case cases[] = {
        {"fits: unchanged", QRect(100, 50, 400, 300), QRect(100, 50, 400, 300)},
        {"too tall: shrunk, top kept on screen", QRect(100, 0, 400, 820), QRect(100, 20, 400, 378)},
        {"too wide and too tall", QRect(0, 0, 1024, 820), QRect(2, 20, 636, 378)},
        {"off the right and bottom: moved in", QRect(500, 300, 400, 300), QRect(238, 98, 400, 300)},
        {"off the top left: moved in", QRect(-50, -10, 400, 300), QRect(2, 20, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppDelegate::fitted(c.geometry, screen, frame, QSize(200, 150)), c.expected);
    }
    // Never below the window's minimum, even where the screen is smaller.
    EXPECT_EQ(
        AppDelegate::fitted(QRect(0, 0, 400, 300), QRect(0, 0, 300, 200), QMargins(), QSize(320, 240)).size(),
        QSize(320, 240));
}

TEST_F(WizardTest, TheWindowFitsTheSmallScreenAndEveryPageKeepsItsButtons) {
    launch();
    // What the pages need unscrolled is more than the screen has.
    const QSize room = ContainerView::roomForEveryPage();
    EXPECT_GT(room.height(), available().height() - 30) << room.height();
    EXPECT_LE(window()->minimumSizeHint().height(), available().height());
    expectButtonsInView(window(), c(), "welcome");
    // A page that fits at the width it has does not scroll, though its wrapped texts ask for more
    // height at their narrowest: the window made wide, and just high enough for the page laid out
    // at that width.
    QWidget* host = c().pageHost();
    QWidget* view = c().pageScroll()->viewport();
    // The page takes the whole width here, as the calibration page does (a page of text keeps a
    // readable measure, which on this screen is about its least width).
    c().currentPanel()->widget()->setMaximumWidth(QWIDGETSIZE_MAX);
    window()->move(available().topLeft() + QPoint(8, 30));
    window()->resize(available().width() - 20, window()->height());
    WizardDriver::spin(20);
    const int fits = host->heightForWidth(view->width());
    const int narrowest = host->layout()->minimumSize().height();
    ASSERT_LT(fits, narrowest);
    window()->resize(window()->width(), window()->height() + (fits + narrowest) / 2 - view->height());
    WizardDriver::spin(20);
    ASSERT_GE(view->height(), fits);
    EXPECT_EQ(c().pageScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(host->height(), view->height());
    expectButtonsInView(window(), c(), "welcome, wide");
    connectDevice();
    expectButtonsInView(window(), c(), "connect");
    for (wizardState next :
         {wizardState::Mode, wizardState::Output, wizardState::Calibration, wizardState::Summary}) {
        c().nextButtonPressed();
        WizardDriver::spin(20);
        expectButtonsInView(window(), c(), qPrintable(WizardState::label(next)));
    }
    c().backButtonPressed();
    WizardDriver::spin(20);
    // The calibration page needs more height than there is: it scrolls, and a control below the
    // fold comes into view when it takes the focus.
    QScrollBar* bar = c().pageScroll()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // The bar has room of its own: the texts keep the width they are laid out for, with no
    // second bar across the bottom (and nothing running under the first), also with the notice
    // at the top taking height.
    EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    device->replug();
    ASSERT_TRUE(waitUntilConnected());
    WizardDriver::spin(20);
    ASSERT_TRUE(c().notice()->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    bar->setValue(0);
    cal->durationButton()->setFocus(Qt::TabFocusReason);
    WizardDriver::spin(20);
    QWidget* viewport = c().pageScroll()->viewport();
    const QRect shown(cal->durationButton()->mapTo(viewport, QPoint(0, 0)), cal->durationButton()->size());
    EXPECT_TRUE(viewport->rect().contains(shown));
    cal->clarityButton()->setFocus(Qt::BacktabFocusReason);
    WizardDriver::spin(20);
    const QRect top(cal->clarityButton()->mapTo(viewport, QPoint(0, 0)), cal->clarityButton()->size());
    EXPECT_TRUE(viewport->rect().contains(top));
}

TEST_F(WizardTest, AFrameSavedOnALargerScreenIsFittedToThisOne) {
    {
        QMainWindow big;
        big.setGeometry(QRect(300, 200, 1024, 820));
        QSettings().setValue(QStringLiteral("Main Window"), big.saveGeometry());
    }
    launch();
    EXPECT_TRUE(available().contains(window()->frameGeometry()));
    expectButtonsInView(window(), c(), "restored");
}

// Qt's own file dialogs fit the screen's free area, frame and all, with their buttons in view.
TEST(SmallScreen, TheFileDialogsFitTheScreen) {
    QWidget parent;
    parent.resize(600, 350);
    parent.show();
    DialogFileChooser chooser;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        if (save)
            chooser.chooseFileToSave(&parent, DialogFileChooser::suggestedSavePath(), [](std::optional<QString>) {});
        else
            chooser.chooseFileToOpen(&parent, [](std::optional<QString>) {});
        QFileDialog* dialog = nullptr;
        for (QFileDialog* d : parent.findChildren<QFileDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        WizardDriver::spin(50); // laid out and framed
        EXPECT_TRUE(available().contains(dialog->frameGeometry()))
            << dialog->frameGeometry().width() << " x " << dialog->frameGeometry().height();
        int buttons = 0;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            ++buttons;
            EXPECT_TRUE(dialog->rect().contains(QRect(b->mapTo(dialog, QPoint(0, 0)), b->size())))
                << b->text().toStdString();
        }
        EXPECT_GE(buttons, 2); // Open or Save, and Cancel
        dialog->reject();
        WizardDriver::spin(20);
    }
}

TEST(DialogFit, FittedMovesAndShrinksOnlyAsNeeded) {
    const QRect screen(0, 0, 640, 400);
    const QMargins frame(1, 1, 1, 1);
    struct Case {
        const char* name;
        QRect geometry;
        QRect expected;
    };
    const Case cases[] = {
        {"fits: unchanged", QRect(20, 10, 500, 300), QRect(20, 10, 500, 300)},
        {"too tall: shrunk, top on screen", QRect(1, 1, 624, 408), QRect(1, 1, 624, 398)},
        {"too wide and too tall", QRect(0, 0, 700, 500), QRect(1, 1, 638, 398)},
        {"off the right and bottom: moved in", QRect(300, 200, 400, 300), QRect(239, 99, 400, 300)},
        {"off the top left: moved in", QRect(-40, -10, 400, 300), QRect(1, 1, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialogFileChooser::fitted(c.geometry, screen, frame), c.expected);
    }
}
