// Screen-reader names on every control, bar and indicator; the focus order; the alert queue.
#include "AlertQueue.h"
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "ConnectPanelView.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "ProgressBar.h"
#include "SpokenNotice.h"
#include "SummaryPanelView.h"
#include "WelcomePanelView.h"
#include "WizardTestSupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

bool announced(QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<ProgressBar*>(w) ||
           qobject_cast<IndicatorLight*>(w) || qobject_cast<ClarityHistoryChart*>(w) ||
           qobject_cast<HumLogView*>(w);
}

// Every control, bar and indicator under `root` has a name for assistive technology.
void expectNamed(QWidget* root, const char* where) {
    int checked = 0;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!announced(w))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << where << ": " << w->metaObject()->className() << " " << w->objectName().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0) << where;
}

// The focusable, visible widgets in the window's Tab order, starting at `from`.
std::vector<QWidget*> tabOrder(QWidget* from, int count) {
    std::vector<QWidget*> order;
    for (QWidget* w = from; w && static_cast<int>(order.size()) < count; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            order.push_back(w);
        if (w->nextInFocusChain() == from)
            break;
    }
    return order;
}

} // namespace

TEST_F(WizardTest, EveryControlBarAndIndicatorHasAnAccessibleName) {
    launch();
    connectDevice();
    q().setOutputMode(OutputMode::LongShort);
    q().setShortEnabled(true);
    q().setLongEnabled(true);
    q().setOutputPath(OutputPath::USBKeyboard);
    c().backButtonPressed();
    expectNamed(&c(), "welcome");
    c().nextButtonPressed();
    expectNamed(&c(), "connect");
    for (const char* where : {"mode", "output", "calibration", "summary"}) {
        c().nextButtonPressed();
        expectNamed(&c(), where);
    }
    q().setConnectionState(ConnectionStatus::writing);
    expectNamed(&c(), "summary while writing");
    q().setConnectionState(ConnectionStatus::connected); // no write to wait for when the test ends
}

TEST(Accessibility, BarsAreProgressBarsWithAValueText) {
    QuorvellaneSwitch q;
    q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    CalibrationPanelView page(q);
    q.setDetectedClarity(0.35);
    q.setDetectedDuration(1.2);
    QAccessibleInterface* clarity = QAccessible::queryAccessibleInterface(page.clarityBar());
    ASSERT_NE(clarity, nullptr);
    // Live readings are text that says the value; Orca would speak a progress bar's value as a
    // percentage of its range ("35 percent" for a clarity of 3.50).
    EXPECT_EQ(clarity->role(), QAccessible::StaticText);
    EXPECT_EQ(clarity->text(QAccessible::Name), QStringLiteral("Clarity reading 3.50"));
    EXPECT_EQ(clarity->text(QAccessible::Value), QStringLiteral("3.50"));
    ASSERT_NE(clarity->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->currentValue().toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(clarity->valueInterface()->maximumValue().toDouble(), 1.0);
    QAccessibleInterface* duration = QAccessible::queryAccessibleInterface(page.durationBar());
    EXPECT_EQ(duration->text(QAccessible::Value), QStringLiteral("1.20s"));
    EXPECT_EQ(duration->text(QAccessible::Name), QStringLiteral("Last hum duration 1.20s"));
    // A bar of a task's progress stays a progress bar.
    ProgressBar task(2, 5, true, Qt::gray, Qt::green);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&task)->role(), QAccessible::ProgressBar);
    // The indicators say which is lit in their name, not only by colour.
    q.setCutoff(1.5f);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page.shortLight())->text(QAccessible::Name),
              QStringLiteral("SHORT indicator: lit"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page.longLight())->text(QAccessible::Name),
              QStringLiteral("LONG indicator: not lit"));
}

TEST_F(WizardTest, TabFollowsTheLayoutThroughThePageAndThenTheButtonRow) {
    launch();
    connectDevice();
    q().setOutputMode(OutputMode::LongShort);
    forwardTo(wizardState::Calibration);
    auto* cal = page<CalibrationPanelView>();
    const std::vector<QWidget*> expected = {cal->clarityButton(),
                                            cal->claritySlider(),
                                            cal->durationButton(),
                                            cal->cutoffSlider(),
                                            c().button(ButtonOptions::Cancel),
                                            c().button(ButtonOptions::Back),
                                            c().button(ButtonOptions::Next)};
    // The page starts on the threshold slider, where Enter means Next (on "Show Clarity" it would
    // start readings).
    EXPECT_EQ(QApplication::focusWidget(), cal->claritySlider());
    EXPECT_EQ(tabOrder(cal->clarityButton(), 7), expected);
    // Back to the output page: its controls come before the row too.
    c().backButtonPressed();
    auto* output = page<OutputPanelView>();
    q().setOutputPath(OutputPath::USBKeyboard);
    const std::vector<QWidget*> order = tabOrder(output->pathButton(OutputPath::Switch), 8);
    ASSERT_GE(order.size(), 5u);
    const auto cancelAt =
        std::find(order.begin(), order.end(), static_cast<QWidget*>(c().button(ButtonOptions::Cancel)));
    const auto chooserAt = std::find(order.begin(), order.end(),
                                     static_cast<QWidget*>(output->chooser(OutputPanelView::ShortKey)));
    ASSERT_NE(cancelAt, order.end());
    ASSERT_NE(chooserAt, order.end());
    EXPECT_LT(chooserAt, cancelAt);
}

TEST(AlertQueueOrder, AlertsShowOneAfterAnother) {
    QWidget owner;
    owner.show();
    AlertQueue alerts(&owner);
    std::vector<QString> shown;
    QObject::connect(&alerts, &AlertQueue::alertShown, &owner,
                     [&](QMessageBox* b) { shown.push_back(b->windowTitle()); });
    int yes = 0;
    alerts.showMessage(QStringLiteral("First"), QStringLiteral("one"));
    alerts.ask(
        QStringLiteral("Second"), QStringLiteral("two"), [&] { ++yes; }, true);
    alerts.ask(
        QStringLiteral("Third"), QStringLiteral("three"), [&] { ++yes; }, false);
    ASSERT_NE(alerts.currentBox(), nullptr);
    EXPECT_EQ(alerts.currentBox()->windowTitle(), QStringLiteral("First"));
    EXPECT_EQ(alerts.currentBox()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alerts.pendingCount(), 2);
    WizardDriver::answer(alerts.currentBox(), QStringLiteral("OK"));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return alerts.currentBox() != nullptr; }));
    QMessageBox* second = alerts.currentBox();
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Second"));
    EXPECT_EQ(second->defaultButton(), WizardDriver::alertButton(second, QStringLiteral("Yes")));
    EXPECT_EQ(second->buttonRole(WizardDriver::alertButton(second, QStringLiteral("Yes"))),
              QMessageBox::DestructiveRole);
    WizardDriver::answer(second, QStringLiteral("Yes"));
    EXPECT_EQ(yes, 1);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return alerts.currentBox() != nullptr; }));
    QMessageBox* third = alerts.currentBox();
    EXPECT_EQ(third->defaultButton(), WizardDriver::alertButton(third, QStringLiteral("No")));
    WizardDriver::answer(third, QStringLiteral("No"));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second"),
                                           QStringLiteral("Third")}));
    // Once closed, the queue shows nothing more.
    alerts.ask(
        QStringLiteral("Fourth"), QStringLiteral("four"), [&] { ++yes; }, true);
    ASSERT_NE(alerts.currentBox(), nullptr);
    alerts.closeAll();
    EXPECT_EQ(alerts.currentBox(), nullptr);
    alerts.showMessage(QStringLiteral("Fifth"), QStringLiteral("five"));
    EXPECT_EQ(alerts.currentBox(), nullptr);
    EXPECT_EQ(yes, 1);
}

// Orca speaks a notification when it appears and drops a new name of one already shown, so each
// text the notice speaks makes it appear anew (hidden, then shown: the widget's show is what
// sends the accessible ObjectShow event), a different text and the same text again alike.
TEST(SpokenNoticeEvents, EveryTextAppearsAnew) {
    QWidget window;
    auto* notice = new SpokenNotice(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Shows : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                ++count;
            return false;
        }
    } shows;
    notice->installEventFilter(&shows);
    for (const QString& text :
         {QStringLiteral("first text"), QStringLiteral("second text"), QStringLiteral("second text")}) {
        SCOPED_TRACE(text.toStdString());
        shows.count = 0;
        notice->speak(text);
        EXPECT_EQ(notice->lastText(), text);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(shows.count, 1);
    }
    shows.count = 0;
    notice->speak(QStringLiteral("   "));
    EXPECT_EQ(shows.count, 0) << "a blank text is not spoken";
    EXPECT_EQ(notice->lastText(), QStringLiteral("second text"));
}
