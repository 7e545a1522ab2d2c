// The calibration buttons against the simulated device: readings appear and stop, one worker at a
// time, and the stop protocol with its diagnostic lines.
#include "CalibrationPanelView.h"
#include "HeldKeyHum.h"
#include "IndicatorLight.h"
#include "ProgressBar.h"
#include "SpokenNotice.h"
#include "WizardTestSupport.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

// The channel bytes of the auto-tune requests the device received, in order.
std::vector<int> autoTuneChannels(const FakeQuorvellane& device) {
    std::vector<int> channels;
    for (const auto& frame : device.receivedFrames())
        if (frame.size() >= 5 && frame[0] == 'c' && frame[2] == 't')
            channels.push_back(frame[4]);
    return channels;
}

} // namespace

class CalibrationPollingTest : public CalibrationPageTest {
protected:
    void SetUp() override {
        CalibrationPageTest::SetUp();
        device->clearReceived();
    }
};

TEST_F(CalibrationPollingTest, ShowClarityStreamsReadingsAndStopEndsThem) {
    device->setClarity(0.62f);
    q().setClarity(0.5f);
    cal->clarityButton()->click();
    EXPECT_TRUE(log.contains("Setting polling state from none to clarity"));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0.6; }));
    EXPECT_EQ(q().pollingState(), PollingState::clarity);
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(cal->clarityButton()->isEnabled());
    EXPECT_FALSE(cal->durationButton()->isEnabled());
    EXPECT_TRUE(cal->clarityLight()->isLit());
    EXPECT_TRUE(c().currentButtons().isEmpty());
    // The bar's fill arrives at the reading while frames keep streaming (50 a second, each
    // published again): it must not be held back by the arrivals.
    EXPECT_TRUE(WizardDriver::waitFor(
        [&] { return std::abs(cal->clarityBar()->shownFraction() - q().detectedClarity()) < 1e-6; }, 3000))
        << cal->clarityBar()->shownFraction() << " of " << q().detectedClarity();

    cal->clarityButton()->click();
    EXPECT_TRUE(log.contains("Setting polling state from clarity to none"));
    EXPECT_EQ(q().pollingState(), PollingState::none);
    // Until the worker has ended, neither button can start another one.
    if (q().bgIsProcessing()) {
        EXPECT_FALSE(cal->clarityButton()->isEnabled());
        EXPECT_FALSE(cal->durationButton()->isEnabled());
    }
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    EXPECT_FALSE(q().bgIsProcessing());
    EXPECT_EQ(q().detectedClarity(), 0.0);
    EXPECT_EQ(autoTuneChannels(*device), (std::vector<int>{2, 0}));
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Show Clarity"));
    EXPECT_TRUE(cal->clarityButton()->isEnabled());
    EXPECT_TRUE(cal->durationButton()->isEnabled());
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next);
}

TEST_F(CalibrationPollingTest, ASecondPressWhileTheWorkerStartsStartsNoSecondWorker) {
    device->setAnswerDelay(std::chrono::milliseconds(300));
    cal->clarityButton()->click();
    EXPECT_TRUE(cal->workerInTransition());
    EXPECT_FALSE(cal->clarityButton()->isEnabled());
    EXPECT_FALSE(cal->durationButton()->isEnabled());
    cal->clarityButton()->click(); // disabled: ignored
    cal->durationButton()->click();
    EXPECT_EQ(q().runningBackgroundTasks(), 1);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    EXPECT_TRUE(cal->clarityButton()->isEnabled());
    device->setAnswerDelay(std::chrono::nanoseconds(0));
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    EXPECT_EQ(autoTuneChannels(*device), (std::vector<int>{2, 0}));
    EXPECT_EQ(lineCount("Setting polling state from none to clarity"), 1);
}

TEST_F(CalibrationPollingTest, ShowDurationPollsTheLastHumAndLightsShortOrLong) {
    device->setHumLengths({HumLength{31, false}}); // 1.24 s
    q().setCutoff(1.5f);
    cal->durationButton()->click();
    EXPECT_TRUE(log.contains("Setting polling state from none to duration"));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedDuration() > 1.2; }));
    EXPECT_NEAR(q().detectedDuration(), 1.24, 1e-9);
    EXPECT_EQ(cal->durationButton()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(cal->clarityButton()->isEnabled());
    EXPECT_TRUE(cal->shortLight()->isLit());
    EXPECT_FALSE(cal->longLight()->isLit());
    q().setCutoff(1.0f);
    EXPECT_FALSE(cal->shortLight()->isLit());
    EXPECT_TRUE(cal->longLight()->isLit());

    cal->durationButton()->click();
    EXPECT_TRUE(log.contains("Setting polling state from duration to none"));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    // The worker's last post (the reading back to 0) may reach the GUI thread just after the stop
    // has been seen to end.
    EXPECT_TRUE(WizardDriver::waitFor([&] { return q().detectedDuration() == 0.0; }));
    EXPECT_FALSE(cal->shortLight()->isLit());
    EXPECT_FALSE(cal->longLight()->isLit());
    // Stopping started nothing else.
    WizardDriver::spin(100);
    EXPECT_TRUE(autoTuneChannels(*device).empty());
    EXPECT_EQ(q().pollingState(), PollingState::none);
}

TEST_F(CalibrationPollingTest, ARejectedClarityStartLeavesThePageAsItWas) {
    device->setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame);
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !cal->workerInTransition(); }));
    EXPECT_EQ(q().pollingState(), PollingState::none);
    EXPECT_FALSE(q().bgIsProcessing());
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Show Clarity"));
    EXPECT_TRUE(cal->clarityButton()->isEnabled());
    EXPECT_TRUE(cal->durationButton()->isEnabled());
    EXPECT_EQ(q().detectedClarity(), 0.0);
}

namespace {

// A start of readings that the device refuses or half answers. (A half answer to the start of the
// clarity stream is no failure: the device streams all the same, and its readings count.)
struct FailedStartCase {
    const char* name;
    bool clarity; // else the readings of the hums' lengths
    QuorvellaneMessageType type;
    FakeFault fault;
    size_t keepBytes;
    const char* shown;
};

void PrintTo(const FailedStartCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const clarityNotStarted = "The device did not start sending clarity readings.";
const char* const durationNotStarted = "The device did not answer the hum duration query.";

class FailedStartTest : public CalibrationPollingTest,
                        public ::testing::WithParamInterface<FailedStartCase> {};

} // namespace

// The page says why, under the button that was pressed (back at its start label), and a screen
// reader hears it; the next press takes the words away again.
TEST_P(FailedStartTest, TheSectionSaysWhyAndTheButtonIsBackAtItsStartLabel) {
    const FailedStartCase& p = GetParam();
    device->setFault(p.type, p.fault, p.keepBytes);
    QPushButton* button = p.clarity ? cal->clarityButton() : cal->durationButton();
    QLabel* failure = p.clarity ? cal->clarityFailure() : cal->durationFailure();
    QLabel* other = p.clarity ? cal->durationFailure() : cal->clarityFailure();
    const QString start = p.clarity ? QStringLiteral("Show Clarity") : QStringLiteral("Show Duration");
    EXPECT_FALSE(failure->isVisible());
    button->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return failure->isVisible(); }, 10000))
        << "a failed start says nothing";
    EXPECT_EQ(failure->text(), QString::fromLatin1(p.shown));
    EXPECT_EQ(cal->spokenNotice()->lastText(), QString::fromLatin1(p.shown));
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(q().lastError().value_or(""), p.shown);
    // Once the worker has ended, the button can start readings again.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled() && button->isEnabled(); }));
    EXPECT_EQ(button->text(), start);
    EXPECT_EQ(button->accessibleName(), start);
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next);
    // The dongle is still there: nothing is said of it.
    EXPECT_FALSE(c().connection().dongleIsLost());

    device->setFault(p.type, FakeFault::None);
    button->click();
    EXPECT_FALSE(failure->isVisible());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() != PollingState::none; }));
    button->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    EXPECT_FALSE(failure->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FailedStartTest,
    ::testing::Values(
        FailedStartCase{"ClarityRefused", true, QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame,
                        0, clarityNotStarted},
        FailedStartCase{"DurationRefused", false, QuorvellaneMessageType::MessageTypeLastHumDuration,
                        FakeFault::ErrorFrame, 0, durationNotStarted},
        FailedStartCase{"DurationHalfAnswered", false, QuorvellaneMessageType::MessageTypeLastHumDuration,
                        FakeFault::HeaderOnly, 0, durationNotStarted}),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) { return std::string(info.param.name); });

// The dongle pulled out just as the readings start: the start fails, and the port is looked at
// then and there, so the notice says so at once. The watch hears of the node going while the
// start still has the line, which is the worker's to notice.
TEST_F(CalibrationPollingTest, AStartThatFailsBecauseTheDongleWentLooksAtThePortAtOnce) {
    device->setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::Silent);
    cal->clarityButton()->click();
    WizardDriver::spin(100); // the start waits for its answer
    ASSERT_TRUE(q().bgIsProcessing());
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return cal->clarityFailure()->isVisible(); }, 10000));
    EXPECT_EQ(cal->clarityFailure()->text(), QString::fromLatin1(clarityNotStarted));
    EXPECT_TRUE(c().connection().dongleIsLost());
    EXPECT_TRUE(c().notice()->isVisible());
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::unpluggedText());
    EXPECT_FALSE(q().hasSerialPort());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled() && q().runningBackgroundTasks() == 0; }));
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Show Clarity"));
}

// A stop asked for while the start is under way is no failure: nothing is said.
TEST_F(CalibrationPollingTest, AStartStoppedBeforeItFailedSaysNothing) {
    device->setFault(QuorvellaneMessageType::MessageTypeLastHumDuration, FakeFault::Silent);
    cal->durationButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::duration; }));
    cal->durationButton()->click(); // Stop, while the first query waits for its answer
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled() && q().runningBackgroundTasks() == 0; }, 10000));
    WizardDriver::spin(50);
    EXPECT_FALSE(cal->durationFailure()->isVisible());
    EXPECT_FALSE(cal->clarityFailure()->isVisible());
}

TEST_F(CalibrationPollingTest, CloseDuringPollingStopsTheWorkerBeforeTheProgramEnds) {
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    log.clear();
    c().closeButtonPressed();
    EXPECT_TRUE(log.contains("Setting polling state from clarity to none"));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 10000));
    EXPECT_EQ(autoTuneChannels(*device), (std::vector<int>{2, 0})); // stopped before the port closed
    EXPECT_FALSE(q().bgIsProcessing());
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
}

// Next is offered as soon as pollingState is none, while the stopped worker may still be in its
// last exchange. Programming started then waits for that worker: the device sees the closing
// auto-tune request before the first settings command, never the two interleaved.
TEST_F(CalibrationPollingTest, ProgrammingRightAfterAStopWaitsForTheWorkerToEnd) {
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    device->setAnswerDelay(std::chrono::milliseconds(400)); // the closing exchange takes a while
    cal->clarityButton()->click();
    ASSERT_EQ(q().pollingState(), PollingState::none);
    ASSERT_TRUE(q().bgIsProcessing());
    c().nextButtonPressed();
    ASSERT_EQ(c().currentState(), wizardState::Summary);
    c().saveButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().saveFlow().programmingRunning(); }, 15000));
    EXPECT_TRUE(q().justSaved());
    const std::vector<uint8_t> types = receivedTypes();
    const std::string sent(types.begin(), types.end());
    EXPECT_EQ(sent, "ttxpdhkxpdyhkwxpdhk"); // the read of what it holds first
}

// The dongle pulled out while readings run: the readings stop by themselves, the page returns to
// its resting state, and the notice at the top says what happened, without an alert in the way.
// Put back, the dongle is connected again by itself, the choices are kept and readings work again.
TEST_F(CalibrationPollingTest, UnpluggingDuringReadingsStopsThemAndSaysSo) {
    device->setClarity(0.8f);
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0.7; }));
    const QuorvellaneSettings chosen = q().settings();
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().notice()->isVisible(); }));
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::unpluggedText());
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_TRUE(log.contains("Lost the connection while polling."));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled() && q().runningBackgroundTasks() == 0; }));
    EXPECT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() == 0.0; }))
        << "the bar stays frozen at the last reading";
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Show Clarity"));
    EXPECT_FALSE(cal->clarityLight()->isLit());
    EXPECT_TRUE(c().connection().dongleIsLost());
    EXPECT_FALSE(q().hasSerialPort());

    device->clearReceived();
    device->replug();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_FALSE(c().connection().dongleIsLost());
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::reconnectedText());
    EXPECT_EQ(q().settings(), chosen);
    // The readings that ran start again by themselves (the stream's start may follow at once).
    const std::string sent = receivedTypeLetters();
    EXPECT_EQ(sent.substr(0, 3), "vvs");
    EXPECT_EQ(sent.find_first_of("xpdhk"), std::string::npos) << sent << ": nothing stored was read";

    EXPECT_TRUE(WizardDriver::waitFor(
        [&] { return q().pollingState() == PollingState::clarity && q().detectedClarity() > 0.7; }))
        << "readings work again";
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Stop"));
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
}

// Pulled out and put back at once while readings run: the node's name is there again before the
// loss is noticed, and no event of the watch follows the loss. The wizard still connects again by
// itself (at the latest at the slow rescan) and the readings start again.
TEST_F(CalibrationPollingTest, AQuickReplugDuringReadingsConnectsAgainAndTheReadingsGoOn) {
    device->setClarity(0.8f);
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0.7; }));
    const QuorvellaneSettings chosen = q().settings();
    device->unplug();
    device->replug();
    device->clearReceived();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return log.contains("The dongle is back; connected again."); }, 30000));
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::reconnectedText());
    EXPECT_EQ(q().settings(), chosen);
    EXPECT_TRUE(WizardDriver::waitFor(
        [&] { return q().pollingState() == PollingState::clarity && q().detectedClarity() > 0.7; }))
        << "the readings go on";
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
}

// Readings stopped before the dongle went away are not started again by its return.
TEST_F(CalibrationPollingTest, ReadingsThatWereStoppedStayStoppedAfterAReconnect) {
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    cal->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    device->replug();
    ASSERT_TRUE(waitUntilConnected());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return settled(); }));
    EXPECT_EQ(q().pollingState(), PollingState::none);
    EXPECT_EQ(q().runningBackgroundTasks(), 0);
    EXPECT_EQ(cal->clarityButton()->text(), QStringLiteral("Show Clarity"));
}

// The demo's hum key held on the calibration page: the simulated device hums for as long as it
// is held, and Show Duration shows that hum's length.
TEST_F(CalibrationPollingTest, AHeldHumKeyIsAHumOfThatLength) {
    device->setHumLengths({HumLength{0, false}});
    HeldKeyHum hum(Qt::Key_F9, [this] { device->startHum(); }, [this] { device->stopHum(); });
    cal->durationButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::duration; }));
    const auto pressed = std::chrono::steady_clock::now();
    QTest::keyPress(cal->durationButton(), Qt::Key_F9);
    WizardDriver::spin(600);
    QTest::keyRelease(cal->durationButton(), Qt::Key_F9);
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedDuration() > 0.0; }));
    // The device counts in 40 ms steps what its clarity stayed above its threshold.
    EXPECT_GE(q().detectedDuration(), 0.56);
    EXPECT_LE(q().detectedDuration(), held + 0.04);
    EXPECT_EQ(cal->durationButton()->text(), QStringLiteral("Stop")) << "the key pressed nothing";
}
