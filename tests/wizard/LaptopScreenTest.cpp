// The window on a laptop's screen (1366 × 768 at scale 1, 1280 × 800 at scale 1.25): it opens
// landscape within the free area, the calibration page shows both of its sections whole with charts
// that take their share of the page, and the other pages keep a readable measure at the top left.
#include "AppDelegate.h"
#include "CalibrationPanelView.h"
#include "CalibrationSection.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "WizardTestSupport.h"
#include "WizardPages.h"
#include "WrappedLabel.h"

#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The widget's rectangle in the page's viewport.
QRect inView(QWidget* widget, QWidget* viewport) {
    return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
}

} // namespace

TEST_F(WizardTest, TheWindowOpensLandscapeWithinTheFreeArea) {
    launch();
    EXPECT_TRUE(available().contains(window()->frameGeometry()));
    EXPECT_GT(window()->width(), window()->height());
    // As much of the screen as suits the pages, never more than the landscape size (a pixel more
    // at a fractional scale) and never narrower than the widest page needs.
    EXPECT_LE(window()->width(), AppDelegate::landscapeSize().width() + 1);
    EXPECT_LE(window()->height(), AppDelegate::landscapeSize().height() + 1);
    EXPECT_GE(window()->width(), ContainerView::roomForEveryPage().width());
    EXPECT_GE(window()->height(), std::min(available().height() - 60, AppDelegate::landscapeSize().height()));
}

TEST_F(WizardTest, TheCalibrationPageShowsBothSectionsWholeWithoutScrolling) {
    launch();
    q().setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    connectDevice();
    for (int i = 0; i < 3; ++i)
        c().nextButtonPressed();
    WizardDriver::spin(40);
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(cal->durationSection()->isVisible());
    EXPECT_EQ(c().pageScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
    QWidget* viewport = c().pageScroll()->viewport();
    for (QWidget* part : std::initializer_list<QWidget*>{
             cal->claritySection(), cal->durationSection(), cal->thresholdSuggestion(), cal->useThresholdButton(),
             cal->cutoffSuggestion(), cal->useCutoffButton(), cal->historyChart(), cal->humLog()}) {
        SCOPED_TRACE(part->metaObject()->className());
        EXPECT_TRUE(viewport->rect().contains(inView(part, viewport)));
    }
    // Each chart takes its share of the page: of its width side by side, of its half of the height
    // one above the other.
    const QSize pageSize = viewport->size();
    for (QWidget* chart : std::initializer_list<QWidget*>{cal->historyChart(), cal->humLog()}) {
        SCOPED_TRACE(chart->objectName().toStdString());
        EXPECT_GE(chart->height(), chart->minimumSizeHint().height());
        EXPECT_LE(chart->height(), chart->minimumSizeHint().height() * CalibrationChart::heightFactor);
        if (cal->sectionsSideBySide())
            EXPECT_GE(chart->width(), pageSize.width() * 2 / 5);
        else
            EXPECT_GE(chart->height(), pageSize.height() / 2 * 2 / 5);
    }
    // On these screens there is room for both side by side.
    EXPECT_TRUE(cal->sectionsSideBySide());
    EXPECT_EQ(cal->claritySection()->y(), cal->durationSection()->y());
    // One section alone (direct mode) takes the whole width.
    q().setOutputMode(QuorvellaneSwitch::OutputMode::Direct);
    WizardDriver::spin(40);
    EXPECT_FALSE(cal->durationSection()->isVisible());
    EXPECT_FALSE(cal->sectionsSideBySide());
    EXPECT_GE(cal->historyChart()->width(), pageSize.width() * 4 / 5);
    EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(WizardTest, TheOtherPagesKeepAReadableMeasureAtTheTopLeft) {
    launch();
    connectDevice();
    for (const WizardPage& shown : WizardPages::all()) {
        while (c().currentState() != shown.state() && WizardPages::after(c().currentState()))
            c().nextButtonPressed();
        WizardDriver::spin(20);
        QWidget* widget = c().currentPanel()->widget();
        SCOPED_TRACE(qPrintable(WizardState::label(shown.state())));
        // The window's first size has room for every page: none scrolls.
        EXPECT_EQ(c().pageScroll()->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(widget->pos(), QPoint(0, 0));
        if (c().currentPanel()->fillsTheWidth())
            continue;
        // Narrower than the room the window gives it.
        EXPECT_LT(widget->width(), c().pageScroll()->viewport()->width());
        for (WrappedLabel* label : widget->findChildren<WrappedLabel*>()) {
            if (!label->isVisible())
                continue;
            SCOPED_TRACE(label->text().left(40).toStdString());
            EXPECT_LE(label->width(), std::max(label->minimumSizeHint().width(),
                                               WrappedLabel::readableWidth(label->font()) + 2 * 8));
            // Its whole text has the height it needs at the width it got.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}
