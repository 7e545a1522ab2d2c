// Save reports success only for what the device confirms: after the store command the summary page
// shows the read-back on a line of its own, and a setting the device did not keep fails the run
// with a text that names it on the page's scale.
#include "ProgressBar.h"
#include "SummaryPanelView.h"
#include "WizardTestSupport.h"

#include <QLabel>

namespace {
using CS = QuorvellaneSwitch::ConnectionStatus;
} // namespace

// The switch's state is set by hand here, with no device behind it. The page is never shown, so
// visibility is asked relative to the page: isVisible() would be false throughout.
TEST(SummaryPageReadBack, TheReadBackHasItsOwnLineAfterTheBar) {
    QuorvellaneSwitch q;
    q.setConnectionState(CS::connected);
    SummaryPanelView page(q);
    ASSERT_NE(page.readingBackLabel(), nullptr);
    EXPECT_FALSE(page.readingBackLabel()->isVisibleTo(&page));
    q.setConnectionState(CS::writing);
    q.setReadWriteProgress(5);
    EXPECT_FALSE(page.readingBackLabel()->isVisibleTo(&page)) << "not before the fifth step is done";
    q.setReadingBack(true);
    EXPECT_TRUE(page.readingBackLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.readingBackLabel()->text(), QStringLiteral("Reading the settings back to check them..."));
    // Five of five steps gives 1.0, and reading back adds no sixth step that would pull the bar
    // back.
    EXPECT_DOUBLE_EQ(page.writeBar()->targetFraction(), 1.0) << "the bar keeps its five steps";
    q.setReadingBack(false);
    EXPECT_FALSE(page.readingBackLabel()->isVisibleTo(&page));
}

TEST_F(WizardTest, AThresholdTheDeviceDidNotKeepFailsTheSaveOnThePagesScale) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    // The new value must differ from the one held, or a device that keeps its old value would
    // still read back as a match.
    q().setClarity(0.7f); // the device holds 0.5
    device->setFaultOnSet(QuorvellaneMessageType::MessageTypeHumThresholds, FakeFault::KeepOld);
    auto* summary = page<SummaryPanelView>();
    ASSERT_NE(summary, nullptr);
    bool lineShown = false;
    // The line shows only while the read-back runs, so it is sampled at the signal; once the
    // alerts are answered it is hidden again.
    QObject::connect(&q(), &QuorvellaneSwitch::readingBackChanged, &c(), [&](bool reading) {
        if (reading)
            lineShown = summary->readingBackLabel()->isVisibleTo(summary) &&
                        summary->writeBar()->targetFraction() == 1.0;
    });
    c().saveButtonPressed();
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(lineShown) << "the read-back line, after the fifth step";
    // The page's scale is ten times the stored one: 0.5 reads as 5.00 and 0.7 as 7.00.
    EXPECT_NE(failed->informativeText().indexOf(QStringLiteral(
                  "Error code: HT/RB\n\nThe device did not keep the new settings: it reads back threshold "
                  "5.00, not 7.00.")),
              -1)
        << failed->informativeText().toStdString();
    EXPECT_FALSE(q().justSaved());
    ASSERT_TRUE(WizardDriver::answer(failed, QStringLiteral("OK")));
    // The question about a configuration file follows even a failed save, and No ends the run
    // without one.
    ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration "
                                                                                    "File?")),
                                     QStringLiteral("No")));
    EXPECT_FALSE(summary->readingBackLabel()->isVisibleTo(summary));
    // One write in all: the mismatch is reported, not retried.
    EXPECT_EQ(device->writeCount(), 1);
}
