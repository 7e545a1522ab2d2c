// The same whole run by keyboard alone: Tab, arrows, Space and Enter, sent to whatever has the
// focus, as a keyboard or switch user would.
#include "ButtonRow.h"
#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "RunChecks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

void press(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        // A window that has just closed hands the keyboard back through the event loop.
        WizardDriver::waitFor([] { return focused() != nullptr; }, 1000);
        QWidget* target = focused() ? focused() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
        QTest::keyClick(target, key);
    }
}

// What a key held down sends after its first press: auto-repeated presses (and releases).
void holdRepeats(Qt::Key key, int repeats) {
    for (int i = 0; i < repeats; ++i) {
        QWidget* target = focused() ? focused() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &release);
        WizardDriver::spin(5);
    }
}

// What the buttons do with Enter under the GNOME and GTK 3 platform themes, where Enter is one of
// the keys that press a button: the press pushes the focused radio button, check box or push
// button down and the release clicks it. (The offscreen platform's own theme lets Enter pass.)
class ButtonsTakeEnter : public QObject {
public:
    void applyTo(QWidget* window) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            b->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat())
            return false;
        if (event->type() == QEvent::KeyPress) {
            button->setDown(true);
        } else if (button->isDown()) {
            button->setDown(false);
            button->click();
        }
        return true;
    }
};

} // namespace

TEST_F(WizardTest, AWholeRunByKeyboardAlone) {
    launch();
    // Welcome: the focus is on Next; Enter moves on.
    EXPECT_EQ(focused(), c().button(ButtonOptions::Next));
    press(Qt::Key_Return);
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    // The device came with direct mode and the switch output.
    q().setOutputMode(OutputMode::Direct);
    q().setShortEnabled(false);
    q().setOutputPath(OutputPath::Switch);
    EXPECT_EQ(focused(), c().button(ButtonOptions::Next));
    press(Qt::Key_Return);

    // Mode: the focus starts on the chosen mode; an arrow chooses the other one.
    auto* mode = page<ModePanelView>();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(focused(), mode->directButton());
    press(Qt::Key_Down);
    ASSERT_EQ(q().outputMode(), OutputMode::LongShort);
    EXPECT_EQ(focused(), mode->longShortButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), mode->shortBox());
    if (!q().shortEnabled())
        press(Qt::Key_Space);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), mode->longBox());
    if (!q().longEnabled())
        press(Qt::Key_Space);
    EXPECT_TRUE(q().shortEnabled());
    EXPECT_TRUE(q().longEnabled());
    press(Qt::Key_Return);

    // Output: USB keyboard, then a key for each hum.
    auto* output = page<OutputPanelView>();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(focused(), output->pathButton(OutputPath::Switch));
    press(Qt::Key_Down);
    ASSERT_EQ(q().outputPath(), OutputPath::USBKeyboard);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), output->chooser(OutputPanelView::ShortKey));
    const auto& order = QuorvellaneSwitch::keyDisplayOrder();
    auto position = [&](OutputKey key) {
        return static_cast<int>(std::find(order.begin(), order.end(), key) - order.begin());
    };
    press(Qt::Key_Down, position(OutputKey::RightArrow) - position(q().outputKeys().shortKey));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), output->chooser(OutputPanelView::LongKey));
    press(Qt::Key_Down, position(OutputKey::F5) - position(q().outputKeys().longKey));
    EXPECT_EQ(q().outputKeys().shortKey, OutputKey::RightArrow);
    EXPECT_EQ(q().outputKeys().longKey, OutputKey::F5);
    press(Qt::Key_Return);

    // Calibration: the focus starts on the threshold slider (Enter there means Next); Shift+Tab
    // reaches "Show Clarity". Space starts and stops each reading; the focus stays on its button.
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(focused(), cal->claritySlider());
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), cal->clarityButton());
    device->setClarity(0.7f);
    press(Qt::Key_Space);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0.65; }));
    EXPECT_EQ(focused(), cal->clarityButton());
    press(Qt::Key_Space);
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return q().detectedClarity() == 0.0 && !cal->workerInTransition(); }));
    EXPECT_EQ(focused(), cal->clarityButton());
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), cal->claritySlider());
    const float clarityBefore = q().clarity();
    press(Qt::Key_Right, 5);
    EXPECT_NEAR(q().clarity(), clarityBefore + 0.05f, 0.006f);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), cal->durationButton());
    device->setHumLengths({HumLength{20, false}});
    press(Qt::Key_Space);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedDuration() > 0.7; }));
    press(Qt::Key_Space);
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return q().detectedDuration() == 0.0 && !cal->workerInTransition(); }));
    EXPECT_EQ(focused(), cal->durationButton());
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), cal->cutoffSlider());
    const int cutoffBefore = cal->cutoffSlider()->value();
    press(Qt::Key_Left, 3);
    EXPECT_EQ(cal->cutoffSlider()->value(), cutoffBefore - 3);
    EXPECT_FLOAT_EQ(q().cutoff(), (cutoffBefore - 3) / 20.0f);
    // Enter on a slider presses Next.
    press(Qt::Key_Return);

    // Summary: Enter presses Save; the questions take the focus and Enter answers "Yes".
    ASSERT_EQ(c().currentState(), wizardState::Summary);
    EXPECT_EQ(focused(), c().button(ButtonOptions::Save));
    device->clearReceived();
    const QString path = fileDir.filePath(QStringLiteral("keys.xml"));
    files.answerWith(path);
    press(Qt::Key_Return);
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return focused() && question->isAncestorOf(focused()); }, 2000));
    press(Qt::Key_Return);
    QMessageBox* fileQuestion =
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_NE(fileQuestion, nullptr);
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return focused() && fileQuestion->isAncestorOf(focused()); }, 2000));
    EXPECT_TRUE(q().justSaved());
    expectProgrammedWithLongShortUsbKeys(*device, q(), commandTypesOf(*device));
    press(Qt::Key_Return);
    EXPECT_EQ(files.saveQuestions, 1);
    expectSettingsFileWritten(path, q());
    // All is written: the focus is on Close (not on Back, which would lead away), and Esc closes.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return focused() == c().button(ButtonOptions::Close); }, 2000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }));
}

// While connecting, the row shows only Cancel and the focus waits there; Enter (meant for the Next
// that is about to come) does not press it.
TEST_F(WizardTest, EnterWhileConnectingDoesNotPressCancel) {
    device->setAnswerDelay(std::chrono::milliseconds(400));
    launch();
    press(Qt::Key_Return);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    ASSERT_EQ(focused(), c().button(ButtonOptions::Cancel));
    press(Qt::Key_Return);
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr)
        << (WizardDriver::alert(c()) ? WizardDriver::alert(c())->windowTitle().toStdString() : std::string());

    ASSERT_TRUE(waitUntilConnected());
    // Chosen by the user, Cancel is pressed by Enter as by Space.
    c().button(ButtonOptions::Back)->setFocus(Qt::TabFocusReason);
    c().button(ButtonOptions::Cancel)->setFocus(Qt::BacktabFocusReason);
    ASSERT_EQ(focused(), c().button(ButtonOptions::Cancel));
    press(Qt::Key_Return);
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    WizardDriver::answer(box, QStringLiteral("No"));
}

// Under a theme whose buttons take Enter, Enter still means what the wizard says: on a focused
// choice it moves on and leaves the choice as it was, and a Cancel the wizard put the focus on while
// connecting is not pressed.
TEST_F(WizardTest, EnterMovesOnAlsoWhereTheThemesButtonsTakeIt) {
    ButtonsTakeEnter theme;
    device->setAnswerDelay(std::chrono::milliseconds(400));
    launch();
    press(Qt::Key_Return);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    ASSERT_EQ(focused(), c().button(ButtonOptions::Cancel));
    theme.applyTo(delegate->window());
    press(Qt::Key_Return);
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr)
        << (WizardDriver::alert(c()) ? WizardDriver::alert(c())->windowTitle().toStdString() : std::string());
    ASSERT_TRUE(waitUntilConnected());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    q().setOutputMode(OutputMode::LongShort);
    q().setShortEnabled(true);
    q().setLongEnabled(true);
    q().setOutputPath(OutputPath::Switch);
    press(Qt::Key_Return);

    auto* mode = page<ModePanelView>();
    ASSERT_NE(mode, nullptr);
    theme.applyTo(delegate->window());
    mode->shortBox()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(c().currentState(), wizardState::Output);
    EXPECT_TRUE(q().shortEnabled());

    auto* output = page<OutputPanelView>();
    ASSERT_NE(output, nullptr);
    theme.applyTo(delegate->window());
    output->pathButton(OutputPath::USBKeyboard)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(c().currentState(), wizardState::Calibration);
    EXPECT_EQ(q().outputPath(), OutputPath::Switch);
}

TEST_F(WizardTest, EscapeMeansCancelOnlyWhereCancelIsShown) {
    launch();
    press(Qt::Key_Escape); // welcome: no Cancel
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    connectDevice();
    c().nextButtonPressed();
    press(Qt::Key_Escape);
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    // The safe answer is the default: Enter (or Esc) keeps the program running.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return focused() && box->isAncestorOf(focused()); }, 2000));
    press(Qt::Key_Return);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return WizardDriver::alert(c()) == nullptr; }));
    EXPECT_FALSE(delegate->isShuttingDown());
    press(Qt::Key_Escape);
    box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(WizardDriver::alertButton(box, QStringLiteral("Yes")), Qt::Key_Space);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }));
}

TEST_F(WizardTest, AKeyHeldDownCountsAsOnePress) {
    launch();
    connectDevice();
    c().nextButtonPressed();
    ASSERT_EQ(c().currentState(), wizardState::Mode);
    press(Qt::Key_Return);
    ASSERT_EQ(c().currentState(), wizardState::Output);
    holdRepeats(Qt::Key_Return, 5);
    EXPECT_EQ(c().currentState(), wizardState::Output);
    holdRepeats(Qt::Key_Escape, 3);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);

    forwardTo(wizardState::Summary);
    device->clearReceived();
    ASSERT_EQ(focused(), c().button(ButtonOptions::Save));
    press(Qt::Key_Return);
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return focused() && question->isAncestorOf(focused()); }, 2000));
    // The key that asked the question is still down: its repeats answer nothing.
    holdRepeats(Qt::Key_Return, 5);
    holdRepeats(Qt::Key_Escape, 2);
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), question);
    EXPECT_EQ(device->receivedCount(), 0u);
    // A deliberate press does.
    press(Qt::Key_Return);
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000), nullptr);
    EXPECT_EQ(device->writeCount(), 1);
}

// While readings run the row shows no buttons: it says where they went, and Esc stops the
// readings (asking nothing) instead of doing nothing; then the row is back and Esc means Cancel
// again.
class EscapeDuringReadings : public CalibrationPageTest, public ::testing::WithParamInterface<bool> {};

// Counts the moments the row shows its note and a button together, as it must never do: the row
// then asks the window for the width of both, and a window that grows to its minimum stays wider
// (wider than a small screen, in German at scale 2).
class NoteAndButtonsApart : public QObject {
public:
    explicit NoteAndButtonsApart(ButtonRow& row) : _row(row) {
        _row.note()->installEventFilter(this);
        for (QPushButton* b : _row.buttons())
            b->installEventFilter(this);
    }
    int together() const { return _together; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            const bool anyButton = std::any_of(_row.buttons().begin(), _row.buttons().end(),
                                               [](QPushButton* b) { return b->isVisibleTo(b->parentWidget()); });
            if (anyButton && _row.note()->isVisibleTo(&_row))
                ++_together;
        }
        return false;
    }

private:
    ButtonRow& _row;
    int _together = 0;
};

TEST_P(EscapeDuringReadings, EscStopsTheReadingsAndTheRowSaysWhereItsButtonsWent) {
    const bool clarity = GetParam();
    QPushButton* start = clarity ? cal->clarityButton() : cal->durationButton();
    QLabel* note = c().buttonRow()->note();
    const NoteAndButtonsApart apart(*c().buttonRow());
    EXPECT_FALSE(note->isVisible());
    start->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    const PollingState running = clarity ? PollingState::clarity : PollingState::duration;
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == running && start->isEnabled(); }));
    EXPECT_TRUE(c().currentButtons().isEmpty());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Stop the readings to go on"));
    EXPECT_EQ(start->accessibleDescription(), note->text()) << "a screen reader on Stop hears it too";

    press(Qt::Key_Escape);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_EQ(start->text(), clarity ? QStringLiteral("Show Clarity") : QStringLiteral("Show Duration"));
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(start->accessibleDescription().isEmpty());
    EXPECT_TRUE(c().button(ButtonOptions::Next)->isVisible());
    EXPECT_EQ(c().currentState(), wizardState::Calibration);

    press(Qt::Key_Escape);
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(WizardDriver::alertButton(box, QStringLiteral("No")), Qt::Key_Space);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return WizardDriver::alert(c()) == nullptr; }));
    EXPECT_EQ(apart.together(), 0) << "the note and a button were shown together";
}

INSTANTIATE_TEST_SUITE_P(Readings, EscapeDuringReadings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Clarity" : "Duration");
                         });
