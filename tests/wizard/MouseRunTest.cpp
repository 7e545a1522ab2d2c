// A whole run by simulated mouse clicks: connect, long/short mode with both outputs, USB keyboard
// with two keys, calibrate, program, save the settings file and load it back.
#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "RunChecks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// The checks in here return from this helper alone, so after a failure the calling test still runs
// on. A null point, which is also the point (0, 0), stands for the widget's centre, so the exact
// corner can't be asked for.
void click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// Radio buttons and check boxes take a click on their indicator.
void clickIndicator(QAbstractButton* b) {
    // With a button 20 pixels high the click lands at (8, 10), inside an indicator drawn at the
    // left edge. The height is read before click() checks the pointer, so b must not be null.
    click(b, QPoint(8, b->height() / 2));
}

// The text must equal an item's text exactly, case and brackets included, as findText() is used
// with its default matching.
void chooseByMouse(QComboBox* combo, const QString& text) {
    click(combo);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return view->isVisible(); }, 2000));
    const QModelIndex index = view->model()->index(combo->findText(text), 0);
    // visualRect() gives viewport coordinates, so an item further down the list must be scrolled
    // into view before its centre can be clicked.
    view->scrollTo(index);
    // The popup ignores a release that comes within a double-click time of its opening.
    WizardDriver::spin(QApplication::doubleClickInterval() + 100);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // An open popup would take the next click meant for the page, so the choice counts as done
    // when the list has closed.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !view->isVisible(); }, 2000));
}

} // namespace

TEST_F(WizardTest, AWholeRunByMouse) {
    launch();
    click(c().button(ButtonOptions::Next));
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    // Next stays hidden until the connection is made, and click() refuses a widget that isn't
    // visible.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().button(ButtonOptions::Next)->isHidden(); }));
    EXPECT_EQ(page<ConnectPanelView>()->statusText(),
              QStringLiteral("Connection successful. Press \"Next\" to continue."));
    click(c().button(ButtonOptions::Next));

    // A page is built anew when it comes into view, so this pointer is good only until the next
    // page change.
    auto* mode = page<ModePanelView>();
    ASSERT_NE(mode, nullptr);
    clickIndicator(mode->longShortButton());
    ASSERT_EQ(q().outputMode(), OutputMode::LongShort);
    // A click toggles the box, so one that is already ticked must be left alone.
    if (!mode->shortBox()->isChecked())
        clickIndicator(mode->shortBox());
    if (!mode->longBox()->isChecked())
        clickIndicator(mode->longBox());
    EXPECT_TRUE(q().shortEnabled());
    EXPECT_TRUE(q().longEnabled());
    click(c().button(ButtonOptions::Next));

    auto* output = page<OutputPanelView>();
    ASSERT_NE(output, nullptr);
    clickIndicator(output->pathButton(OutputPath::USBKeyboard));
    ASSERT_EQ(q().outputPath(), OutputPath::USBKeyboard);
    chooseByMouse(output->chooser(OutputPanelView::ShortKey), QStringLiteral("[Right Arrow]"));
    chooseByMouse(output->chooser(OutputPanelView::LongKey), QStringLiteral("F5"));
    EXPECT_EQ(q().outputKeys().shortKey, OutputKey::RightArrow);
    EXPECT_EQ(q().outputKeys().longKey, OutputKey::F5);
    click(c().button(ButtonOptions::Next));

    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    device->setClarity(0.7f);
    click(cal->clarityButton());
    // The limit lies a little under the 0.7 the device sends, so the reading needn't match it
    // exactly.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0.65; }));
    EXPECT_TRUE(c().button(ButtonOptions::Next)->isHidden());
    click(cal->clarityButton()); // Stop
    // The same button starts and stops the reading. The worker must also have finished its change
    // of state before the duration reading is started below.
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return q().detectedClarity() == 0.0 && !cal->workerInTransition(); }));
    const int clarityBefore = cal->claritySlider()->value();
    // Three pixels from the right end is far enough to raise the value. How far the slider moves
    // for one click is left open, so the check is for "greater".
    click(cal->claritySlider(),
          QPoint(cal->claritySlider()->width() - 3, cal->claritySlider()->height() / 2));
    EXPECT_GT(cal->claritySlider()->value(), clarityBefore);
    // The slider counts in hundredths: 35 stands for a clarity of 0.35.
    EXPECT_FLOAT_EQ(q().clarity(), cal->claritySlider()->value() / 100.0f);

    device->setHumLengths({HumLength{20, false}});
    click(cal->durationButton());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedDuration() > 0.7; }));
    click(cal->durationButton()); // Stop
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return q().detectedDuration() == 0.0 && !cal->workerInTransition(); }));
    const int cutoffBefore = cal->cutoffSlider()->value();
    click(cal->cutoffSlider(), QPoint(3, cal->cutoffSlider()->height() / 2));
    EXPECT_LT(cal->cutoffSlider()->value(), cutoffBefore);
    // The slider counts in twentieths: 24 stands for a cutoff of 1.2.
    EXPECT_FLOAT_EQ(q().cutoff(), cal->cutoffSlider()->value() / 20.0f);
    click(c().button(ButtonOptions::Next));

    ASSERT_EQ(c().currentState(), wizardState::Summary);
    // Frames from connecting and calibrating are dropped, so the commands checked below come from
    // the programming alone.
    device->clearReceived();
    const QString path = fileDir.filePath(QStringLiteral("run.xml"));
    // The file chooser's answer has to be in place before the dialog that asks for it.
    files.answerWith(path);
    click(c().button(ButtonOptions::Save));
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Would you like to program your device with these settings?"));
    click(WizardDriver::alertButton(question, QStringLiteral("Yes")));
    // This question follows the writing to the device, hence the longer wait of 15 seconds.
    QMessageBox* fileQuestion =
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_NE(fileQuestion, nullptr);
    EXPECT_TRUE(fileQuestion->informativeText().startsWith(QStringLiteral("Congratulations!")));
    EXPECT_TRUE(q().justSaved());
    EXPECT_TRUE(page<SummaryPanelView>()->successLabel()->isVisible());
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Back | ButtonOptions::Close);
    expectProgrammedWithLongShortUsbKeys(*device, q(), commandTypesOf(*device));

    click(WizardDriver::alertButton(fileQuestion, QStringLiteral("Yes")));
    EXPECT_EQ(files.saveQuestions, 1);
    EXPECT_TRUE(log.contains("URL: " + QUrl::fromLocalFile(path).toString().toStdString()));
    expectSettingsFileWritten(path, q());

    // Back to the connect page, and the file loads back.
    const float clarity = q().clarity();
    // Four steps back from Summary: Calibration, Output, Mode, Connect.
    for (int i = 0; i < 4; ++i)
        click(c().button(ButtonOptions::Back));
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    // Clarity and output path are moved away from the saved values, so finding them again below
    // proves that the file was read.
    q().setClarity(0.05f);
    q().setOutputPath(OutputPath::Switch);
    files.answerWith(path);
    click(page<ConnectPanelView>()->loadButton());
    EXPECT_FLOAT_EQ(q().clarity(), clarity);
    EXPECT_EQ(q().outputPath(), OutputPath::USBKeyboard);
    EXPECT_EQ(q().outputKeys().shortKey, OutputKey::RightArrow);
    EXPECT_EQ(q().outputKeys().longKey, OutputKey::F5);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}
