// Hum access in the wizard: the readings in the background on every page, the other exchanges of
// the line coming first (programming, an unplug, the device's own hum lengths), and whole runs by
// hums alone. The simulated device streams quiet and hums only on cue.
#include "ClarityHistoryChart.h"
#include "DocumentsFiles.h"
#include "HumLearningDialog.h"
#include "HumProfiles.h"
#include "HumDriver.h"
#include "HumLogView.h"
#include "ModePanelView.h"
#include "ScanRunSupport.h"
#include "NoticeLabel.h"
#include "OutputPanelView.h"
#include "RunChecks.h"
#include "ScaledSlider.h"
#include "ScanChoices.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"
#include "SummaryPanelView.h"
#include "TrialPanel.h"
#include "WizardTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QDir>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

#include <functional>
#include <set>

namespace {

class HumAccessTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        folders = std::make_unique<OwnUserFolders>();
        ASSERT_TRUE(folders->isValid());
        device->setQuietClarity();
    }
    void TearDown() override {
        hums.reset();
        WizardTest::TearDown();
        folders.reset();
    }

    // The wizard with hum access by `method` on the test's clock, at a hum level between the
    // simulated device's quiet and its hums.
    void launchByHum(ScanMethod method, bool levelGiven = true) {
        launch();
        hums = std::make_unique<HumDriver>(c(), *device);
        QObject::connect(&c().humAccess(), &HumAccess::stateChanged, &c(),
                         [this] { waitsSeen.insert(c().humAccess().waiting()); });
        ScanPreferences preferences;
        preferences.settings.method = method;
        preferences.byHum = true;
        c().startScanning(preferences);
        if (levelGiven)
            c().humAccess().setLevel(4.5);
        hums->switches().settle();
    }

    void connectAndListen() {
        connectDevice();
        ASSERT_TRUE(hums->untilListening());
    }

    bool until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const bool held = WizardDriver::waitFor(condition, timeoutMs);
        hums->switches().settle();
        return held;
    }

    // The learning step by hums alone: three hums (two switches: then three long ones), then the
    // one that confirms what was found.
    void learnByHums(ScanMethod method) {
        ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
        HumLearningDialog* learning = c().humAccess().learning();
        EXPECT_EQ(learning->instruction(), QStringLiteral("Hum three times, with a pause after each"));
        EXPECT_FALSE(c().humAccess().level());
        WizardDriver::spin(500); // the quiet before the first hum
        for (int i = 0; i < 3; ++i)
            hums->humAndPause(HumDriver::shortHum);
        if (method == ScanMethod::twoSwitches) {
            ASSERT_TRUE(until([&] { return learning->step() == HumLearningDialog::Step::longHums; }));
            for (int i = 0; i < 3; ++i)
                hums->humAndPause(HumDriver::longHum);
        }
        ASSERT_TRUE(until([&] { return learning->step() == HumLearningDialog::Step::confirming; }))
            << learning->instruction().toStdString();
        const std::optional<HumProfile> found = learning->proposal();
        ASSERT_TRUE(found);
        // Between the simulated device's quiet (about 1.5) and its hums (about 7.5).
        EXPECT_GT(found->level, 2.5);
        EXPECT_LT(found->level, 6.5);
        if (method == ScanMethod::twoSwitches) {
            ASSERT_TRUE(found->cutoff);
            EXPECT_GT(*found->cutoff, HumDriver::shortHum);
            EXPECT_LT(*found->cutoff, HumDriver::longHum);
        }
        hums->humAndPause(HumDriver::shortHum);
        ASSERT_TRUE(until([&] { return c().humAccess().learning() == nullptr; }));
        ASSERT_TRUE(c().humAccess().level());
        EXPECT_EQ(*c().humAccess().level(), found->level);
        // Kept for this device.
        const QSettings store;
        const std::optional<QString> key = HumProfiles::deviceKey(*q().connectedDongle());
        ASSERT_TRUE(key);
        const std::optional<HumProfile> kept = HumProfiles::load(store, *key);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->level, found->level);
    }

    QString humNoticeText() { return c().humNotice()->isVisible() ? c().humNotice()->text() : QString(); }

    std::unique_ptr<OwnUserFolders> folders;
    std::unique_ptr<HumDriver> hums;
    std::set<HumAccess::Wait> waitsSeen;
};

TEST_F(HumAccessTest, ReadingsRunInTheBackgroundOnEveryPageAndLeaveTheRowAndEsc) {
    launchByHum(ScanMethod::oneSwitch);
    EXPECT_TRUE(c().humAccess().isOn());
    EXPECT_TRUE(c().scanner().humDriven());
    connectAndListen();
    EXPECT_EQ(q().pollingState(), PollingState::clarity);
    EXPECT_TRUE(q().backgroundClarityReadings());
    for (wizardState state : {wizardState::Mode, wizardState::Output, wizardState::Calibration}) {
        c().nextButtonPressed();
        ASSERT_EQ(c().currentState(), state);
        EXPECT_TRUE(c().humAccess().listening()) << static_cast<int>(state);
    }
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    // The row stays: these readings are not the page's.
    EXPECT_TRUE(c().currentButtons().contains(ButtonOptions::Next));
    EXPECT_TRUE(cal->rowNote().isEmpty());
    EXPECT_FALSE(cal->clarityButton()->isVisible());
    // The chart shows the readings without Show Clarity.
    ASSERT_TRUE(until([&] { return cal->historyChart()->history().window().size() > 10; }));
    // Esc neither stops the readings nor ends scanning by hum.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(cal->claritySlider(), &esc);
    QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(cal->claritySlider(), &escUp);
    hums->switches().settle();
    WizardDriver::spin(100);
    EXPECT_TRUE(c().humAccess().listening());
    EXPECT_TRUE(c().scanner().isOn());
    EXPECT_EQ(q().pollingState(), PollingState::clarity);
}

TEST_F(HumAccessTest, AHumPressesOnceItHasLastedTheAcceptanceTime) {
    launchByHum(ScanMethod::oneSwitch);
    // On the welcome page the highlight starts at Next: a hum goes on to the connect page.
    ASSERT_EQ(c().scanner().highlighted(), c().button(ButtonOptions::Next));
    // Not connected yet: hums do nothing, so the wizard is connected first by a helper.
    connectAndListen();
    c().nextButtonPressed();
    ASSERT_EQ(c().currentState(), wizardState::Mode);
    hums->switches().settle();
    auto* mode = page<ModePanelView>();
    ASSERT_NE(mode, nullptr);
    QWidget* first = c().scanner().highlighted();
    ASSERT_NE(first, nullptr);
    // A rise shorter than the acceptance time presses nothing.
    const int acceptedBefore = hums->accepted();
    ASSERT_TRUE(hums->hum(0.04));
    EXPECT_EQ(hums->accepted(), acceptedBefore);
    EXPECT_EQ(c().currentState(), wizardState::Mode);
    // Next by hum.
    ASSERT_TRUE(hums->selectWithOneSwitch(c().button(ButtonOptions::Next)));
    EXPECT_EQ(c().currentState(), wizardState::Output);
    EXPECT_EQ(hums->accepted(), acceptedBefore + 1);
}

TEST_F(HumAccessTest, ProgrammingPausesHumAccessAndItResumesAfterwards) {
    launchByHum(ScanMethod::oneSwitch);
    connectAndListen();
    forwardTo(wizardState::Summary);
    ASSERT_TRUE(hums->untilListening());
    waitsSeen.clear();
    c().saveButtonPressed();
    ASSERT_TRUE(until([&] { return humNoticeText() == HumAccess::waitText(HumAccess::Wait::programming); }));
    EXPECT_FALSE(c().humAccess().listening());
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_NE(question, nullptr);
    // The device confirmed every value (no reading in the way of the programming).
    EXPECT_TRUE(q().justSaved());
    EXPECT_TRUE(waitsSeen.count(HumAccess::Wait::programming));
    ASSERT_TRUE(WizardDriver::answer(question, QStringLiteral("No")));
    // The trial of the new settings follows by itself: its device-detected hums press meanwhile.
    ASSERT_TRUE(until([&] { return c().trial().running(); }));
    ASSERT_TRUE(until([&] { return humNoticeText() == HumAccess::waitText(HumAccess::Wait::trial); }));
    EXPECT_FALSE(c().humAccess().listening());
    c().trial().keep();
    ASSERT_TRUE(hums->untilListening());
    EXPECT_TRUE(humNoticeText().isEmpty());
}

TEST_F(HumAccessTest, AnUnplugPausesHumAccessUntilTheDongleIsBackAndConnected) {
    launchByHum(ScanMethod::twoSwitches);
    connectAndListen();
    c().nextButtonPressed();
    ASSERT_TRUE(hums->untilListening());
    device->unplug();
    ASSERT_TRUE(until([&] { return c().humAccess().waiting() == HumAccess::Wait::dongleLost; }));
    EXPECT_FALSE(c().humAccess().listening());
    EXPECT_EQ(humNoticeText(), HumAccess::waitText(HumAccess::Wait::dongleLost));
    device->replug();
    ASSERT_TRUE(hums->untilListening(15000));
    EXPECT_TRUE(q().backgroundClarityReadings());
    EXPECT_TRUE(humNoticeText().isEmpty());
    // And hums count again: a short hum moves the highlight on.
    QWidget* before = c().scanner().highlighted();
    ASSERT_TRUE(hums->hum(HumDriver::shortHum));
    EXPECT_NE(c().scanner().highlighted(), before);
}

TEST_F(HumAccessTest, TheDevicesOwnHumLengthsTakeTheLineAndHumAccessComesBackAfter) {
    launchByHum(ScanMethod::oneSwitch);
    connectAndListen();
    q().setOutputMode(OutputMode::LongShort);
    forwardTo(wizardState::Calibration);
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(hums->untilListening());
    ASSERT_TRUE(cal->durationButton()->isEnabled());
    cal->durationButton()->click();
    ASSERT_TRUE(until([&] { return q().pollingState() == PollingState::duration; }));
    EXPECT_EQ(c().humAccess().waiting(), HumAccess::Wait::deviceReadings);
    // The device's own readings keep the rule of no way on while they run.
    EXPECT_FALSE(c().currentButtons().contains(ButtonOptions::Next));
    ASSERT_TRUE(until([&] { return !cal->workerInTransition(); }));
    cal->durationButton()->click(); // Stop
    ASSERT_TRUE(hums->untilListening());
    EXPECT_TRUE(c().currentButtons().contains(ButtonOptions::Next));
}

} // namespace

namespace {

// Whole runs by hums alone: no key or mouse event from Welcome to a programmed device and a
// settings file in Documents.
class HumRunTest : public HumAccessTest, public ::testing::WithParamInterface<ScanMethod> {
protected:
    bool select(QWidget* target) { return target && hums->select(GetParam(), target); }
    bool selectLabelled(const QString& text) {
        hums->switches().settle();
        return select(SwitchDriver::itemLabelled(c().scanner(), text));
    }
    ScanRunSteps steps() {
        return ScanRunSteps{c(), q(), [this](QWidget* w) { return select(w); }, [this] { hums->switches().settle(); }};
    }
};

TEST_P(HumRunTest, FromWelcomeToAProgrammedDeviceAndAFileInDocuments) {
    launchByHum(GetParam(), false);
    // Hum access connects at once, so that it hears hums on the welcome page already, and first
    // learns the person's hums.
    ASSERT_TRUE(hums->untilListening());
    learnByHums(GetParam());
    ASSERT_TRUE(select(c().button(ButtonOptions::Next)));
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    ASSERT_TRUE(until([&] { return c().button(ButtonOptions::Next)->isVisible(); }));
    ScanRunSteps run = steps();
    ASSERT_NO_FATAL_FAILURE(run.toCalibration());

    // Calibration: the threshold one step higher, Done; the row is there while the readings run.
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    const double before = cal->claritySlider()->scaledValue();
    ASSERT_TRUE(select(cal->claritySlider()));
    ASSERT_TRUE(selectLabelled(QStringLiteral("Higher")));
    ASSERT_TRUE(selectLabelled(QStringLiteral("Done")));
    EXPECT_GT(cal->claritySlider()->scaledValue(), before);
    ASSERT_TRUE(select(c().button(ButtonOptions::Next)));

    // Summary: Save, Yes, and the file into Documents; hum access waits while programming runs.
    ASSERT_NO_FATAL_FAILURE(run.saveToDocuments(*device, folders->documents()));
    EXPECT_TRUE(waitsSeen.count(HumAccess::Wait::programming));
    EXPECT_EQ(files.saveQuestions, 0);
    // The trial of the new settings starts by itself; the hums the device detects with them are
    // the presses: the first offers Keep, and selecting it proves that the settings work.
    ASSERT_TRUE(until([&] { return c().trial().running(); }));
    auto* summary = page<SummaryPanelView>();
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(summary->trialPanel(), nullptr);
    // Longer than the hum that selects: the device tells a hum only by a new length.
    ASSERT_TRUE(hums->deviceHum(0.5));
    QPushButton* keep = summary->trialPanel()->keepButton();
    ASSERT_TRUE(keep->isVisible());
    ASSERT_TRUE(select(keep));
    EXPECT_EQ(c().trial().countdown()->end(), TrialCountdown::End::kept);
    EXPECT_FALSE(c().trial().returnedOnce());
    ASSERT_NO_FATAL_FAILURE(run.closeProgram(*delegate));
    // Kept: nothing was programmed back, the device still stores the run's threshold and keys.
    EXPECT_EQ(device->writeCount(), 1);
    EXPECT_EQ(device->storedSettings().apThreshold, q().clarity());
    EXPECT_EQ(device->storedSettings().keys, (std::array<uint8_t, 8>{0x00, 0x4F, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Methods, HumRunTest, ::testing::Values(ScanMethod::oneSwitch, ScanMethod::twoSwitches),
                         [](const auto& info) {
                             return std::string(info.param == ScanMethod::oneSwitch ? "OneSwitch" : "TwoSwitches");
                         });

} // namespace

namespace {

TEST_F(HumAccessTest, TheNextStartOffersWhatWasLearnedOnThisDeviceAndOneHumKeepsIt) {
    launchByHum(ScanMethod::oneSwitch, false);
    ASSERT_TRUE(hums->untilListening());
    ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
    const std::optional<QString> key = HumProfiles::deviceKey(*q().connectedDongle());
    ASSERT_TRUE(key);
    // What an earlier run learned on this device.
    HumProfile earlier;
    earlier.level = 4.2;
    earlier.quiet = 1.5;
    earlier.medianPeak = 7.5;
    {
        QSettings store;
        HumProfiles::save(store, *key, earlier);
    }
    shutDown();
    delegate.reset();
    launchByHum(ScanMethod::oneSwitch, false);
    ASSERT_TRUE(hums->untilListening());
    ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
    HumLearningDialog* learning = c().humAccess().learning();
    EXPECT_EQ(learning->step(), HumLearningDialog::Step::keeping);
    WizardDriver::spin(300);
    hums->humAndPause(HumDriver::shortHum);
    ASSERT_TRUE(until([&] { return c().humAccess().learning() == nullptr; }));
    ASSERT_TRUE(c().humAccess().level());
    EXPECT_EQ(*c().humAccess().level(), earlier.level);
    // And the hums press from now on.
    forwardTo(wizardState::Mode);
    ASSERT_TRUE(hums->selectWithOneSwitch(c().button(ButtonOptions::Next)));
    EXPECT_EQ(c().currentState(), wizardState::Output);
}

} // namespace

namespace {

TEST_F(HumAccessTest, ReadingsThatDoNotStartAreSaidAndTriedAgainByThemselves) {
    // The device refuses to start its readings: hum access says so and keeps trying.
    device->setFaultOnSet(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame);
    launchByHum(ScanMethod::oneSwitch);
    connectDevice();
    ASSERT_TRUE(until([&] { return c().humAccess().waiting() == HumAccess::Wait::notStarted; }));
    EXPECT_FALSE(c().humAccess().listening());
    const int attempts = lineCount("Hum access starts its readings.");
    // Tried again, and refused again, while the fault lasts.
    ASSERT_TRUE(until([&] { return lineCount("Hum access starts its readings.") > attempts; }, 10000));
    // Once the device starts them, hum access listens.
    device->clearFaults();
    ASSERT_TRUE(hums->untilListening(10000));
    EXPECT_TRUE(humNoticeText().isEmpty());
}

// Either answer ends the wait; "Read Its Settings" connects again on a line whose readings had
// to stop first.
TEST_F(HumAccessTest, AnotherDevicesQuestionPausesHumAccessUntilItIsAnswered) {
    for (const char* answer : {"Keep My Choices", "Read Its Settings"}) {
        SCOPED_TRACE(answer);
        device = std::make_unique<FakeQuorvellane>();
        device->setQuietClarity();
        device->start();
        launchByHum(ScanMethod::oneSwitch);
        connectAndListen();
        forwardTo(wizardState::Mode);
        ASSERT_TRUE(hums->untilListening());
        device->unplug();
        ASSERT_TRUE(until([&] { return c().humAccess().waiting() == HumAccess::Wait::dongleLost; }));
        device->setVersionText("Quorvellane 2.0");
        device->replug();
        QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Another Quorvellane"), 15000);
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(until([&] { return c().humAccess().waiting() == HumAccess::Wait::otherDevice; }));
        EXPECT_FALSE(c().humAccess().listening());
        EXPECT_EQ(humNoticeText(), HumAccess::waitText(HumAccess::Wait::otherDevice));
        ASSERT_TRUE(WizardDriver::answer(question, QString::fromLatin1(answer)));
        ASSERT_TRUE(waitUntilConnected());
        EXPECT_FALSE(q().connectedToOtherDevice());
        ASSERT_TRUE(hums->untilListening(10000));
        shutDown();
        hums.reset();
        delegate.reset();
    }
}

} // namespace

namespace {

// A helper closes the learning step: hums press nothing, the line says how to go on, and the step
// does not come back by itself until asked for.
TEST_F(HumAccessTest, TheLearningStepClosedWithoutLearningIsNotForcedAgain) {
    launchByHum(ScanMethod::oneSwitch, false);
    ASSERT_TRUE(hums->untilListening());
    ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
    c().humAccess().learning()->closeButton()->click();
    ASSERT_TRUE(until([&] { return c().humAccess().learning() == nullptr; }));
    EXPECT_EQ(humNoticeText(), HumAccess::noLevelText());
    WizardDriver::spin(1200); // more than two of hum access's own looks
    EXPECT_EQ(c().humAccess().learning(), nullptr);
    QWidget* highlighted = c().scanner().highlighted();
    const int accepted = hums->accepted();
    hums->humAndPause(HumDriver::shortHum);
    EXPECT_EQ(hums->accepted(), accepted);
    EXPECT_EQ(c().scanner().highlighted(), highlighted);
    EXPECT_EQ(c().currentState(), wizardState::Welcome);
    // Asked for again, it opens.
    c().humAccess().learn();
    ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
    // A level given by hand ends the notice.
    c().humAccess().learning()->closeButton()->click();
    c().humAccess().setLevel(4.5);
    EXPECT_TRUE(humNoticeText().isEmpty());
}

} // namespace

namespace {

// The level a helper sets in the panel is used at once, kept for the device and ends the learning
// step; the panel shows the level learned.
TEST_F(HumAccessTest, AHelpersLevelIsUsedAndKeptForTheDevice) {
    launchByHum(ScanMethod::oneSwitch, false);
    ASSERT_TRUE(hums->untilListening());
    ASSERT_TRUE(until([&] { return c().humAccess().learning() != nullptr; }));
    EXPECT_FALSE(c().scanner().humLevelShown());
    emit c().scanner().humLevelChosen(3.8);
    EXPECT_EQ(c().humAccess().learning(), nullptr);
    ASSERT_TRUE(c().humAccess().level());
    EXPECT_EQ(*c().humAccess().level(), 3.8);
    EXPECT_EQ(c().humAccess().rules().humLevel, 3.8);
    EXPECT_EQ(c().scanner().humLevelShown(), std::optional<double>(3.8));
    const QSettings store;
    const std::optional<HumProfile> kept = HumProfiles::load(store, *HumProfiles::deviceKey(*q().connectedDongle()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, 3.8);
    // And hums press at it.
    forwardTo(wizardState::Mode);
    ASSERT_TRUE(hums->selectWithOneSwitch(c().button(ButtonOptions::Next)));
    EXPECT_EQ(c().currentState(), wizardState::Output);
}

} // namespace

namespace {

// The calibration page with hum access on. Hum access hears the readings but has no hum level, so
// the hums press nothing and the page stays as it is; the page measures them against its slider.
class CalibrationByHumTest : public HumAccessTest {
protected:
    void SetUp() override {
        HumAccessTest::SetUp();
        launchByHum(ScanMethod::twoSwitches);
        c().humAccess().setLevel(std::nullopt);
        connectAndListen();
        q().setOutputMode(OutputMode::LongShort);
        forwardTo(wizardState::Calibration);
        cal = page<CalibrationPanelView>();
        ASSERT_NE(cal, nullptr);
        ASSERT_TRUE(hums->untilListening());
    }

    // The device hums for `seconds`; waits until its cue is over and another half second of
    // readings has come, or (`logged`) until the log holds one hum more.
    bool humAndWait(double seconds, bool logged) {
        const uint64_t before = cal->humLog()->log().total();
        device->humFor(seconds);
        if (logged)
            return until([&] { return cal->humLog()->log().total() > before; }, 10000);
        if (!until([&] { return !device->cuesPlaying() && cal->historyChart()->history().newest(); }, 10000))
            return false;
        const std::optional<ClaritySample> last = cal->historyChart()->history().newest();
        return last && until([&] {
                   const std::optional<ClaritySample> now = cal->historyChart()->history().newest();
                   return now && now->time > last->time + 0.5;
               });
    }

    // Starts the device's own hum lengths (Show Duration) and waits until they run.
    void showDuration() {
        ASSERT_TRUE(cal->durationButton()->isEnabled());
        cal->durationButton()->click();
        ASSERT_TRUE(until([&] { return q().pollingState() == PollingState::duration && !cal->workerInTransition(); }));
        EXPECT_EQ(c().humAccess().waiting(), HumAccess::Wait::deviceReadings);
    }

    // Hum access has the line back: its readings run and the row is there again.
    bool humAccessListensAgain() {
        return hums->untilListening(15000) && q().backgroundClarityReadings() &&
               c().currentButtons().contains(ButtonOptions::Next);
    }

    CalibrationPanelView* cal = nullptr;
};

TEST_F(CalibrationByHumTest, HumsInTheReadingsAreMeasuredMarkedSpokenAndFeedTheCutoffSuggestion) {
    // Readings arrive every 20 ms; the lengths are right to a few of them.
    constexpr double tolerance = 0.1;
    EXPECT_FALSE(cal->humLogNote()->text().isEmpty());
    EXPECT_TRUE(cal->humLogNote()->isVisibleTo(cal));
    const std::vector<double> cued{HumDriver::shortHum, HumDriver::longHum, HumDriver::shortHum, HumDriver::longHum};
    for (size_t i = 0; i < cued.size(); ++i) {
        ASSERT_TRUE(humAndWait(cued[i], true)) << i;
        const HumLog::Hum& hum = cal->humLog()->log().hums().back();
        EXPECT_TRUE(hum.measured) << i;
        EXPECT_NEAR(hum.seconds, cued[i], tolerance) << i;
        if (i == 0) {
            // Spoken as the device's hums are: its length, short against the cutoff (1.5 s).
            EXPECT_EQ(cal->spokenNotice()->lastText(), ShownNumbers::seconds(hum.seconds) + QStringLiteral(", short"));
            EXPECT_TRUE(cal->humLog()->spokenState().endsWith(QStringLiteral("; the last hum measured by the wizard")))
                << cal->humLog()->spokenState().toStdString();
        }
    }
    EXPECT_EQ(cal->humLog()->log().total(), cued.size());
    EXPECT_EQ(cal->humLog()->marks(), (QStringList{QStringLiteral("SHORT"), QStringLiteral("LONG"),
                                                   QStringLiteral("SHORT"), QStringLiteral("LONG")}));
    // Two short and two long hums far apart: a cutoff between them is suggested.
    const Suggestions::Cutoff cutoff = cal->cutoffSuggestionNow();
    ASSERT_TRUE(cutoff.value.has_value());
    EXPECT_GT(*cutoff.value, HumDriver::shortHum);
    EXPECT_LT(*cutoff.value, HumDriver::longHum);
}

TEST_F(CalibrationByHumTest, AHumIsMeasuredOnlyAboveTheSlidersThresholdAsTheDeviceDoes) {
    // The simulated hum reaches about 7.5 on the page's scale.
    struct Case {
        double threshold;
        bool logged;
    };
    for (const Case& c : {Case{9.0, false}, Case{5.0, true}, Case{8.5, false}}) {
        cal->claritySlider()->setScaledValue(c.threshold);
        ASSERT_DOUBLE_EQ(cal->claritySlider()->scaledValue(), c.threshold);
        const uint64_t before = cal->humLog()->log().total();
        ASSERT_TRUE(humAndWait(HumDriver::longHum, c.logged)) << c.threshold;
        EXPECT_EQ(cal->humLog()->log().total(), before + (c.logged ? 1u : 0u)) << c.threshold;
    }
}

TEST_F(CalibrationByHumTest, ShowDurationEndsByItselfAfterTenOfTheDevicesHums) {
    // Only the hums end these readings here, however slow the machine.
    cal->setDurationRunTime(std::chrono::minutes(10));
    showDuration();
    const QString note = cal->humLogNote()->text();
    EXPECT_TRUE(note.contains(QLocale().toString(CalibrationPanelView::durationRunHums))) << note.toStdString();
    EXPECT_TRUE(cal->humLogNote()->isVisibleTo(cal));
    // A screen reader hears it as the readings start.
    EXPECT_EQ(cal->spokenNotice()->lastText(), note);
    const uint64_t before = cal->humLog()->log().total();
    for (int i = 0; i < CalibrationPanelView::durationRunHums; ++i) {
        // Each a count of 40 ms longer than the one before, so that the device's answers differ.
        ASSERT_EQ(q().pollingState(), PollingState::duration) << "ended before hum " << i + 1;
        ASSERT_TRUE(humAndWait(0.2 + 0.04 * i, true)) << i;
        EXPECT_FALSE(cal->humLog()->log().hums().back().measured) << i;
    }
    ASSERT_TRUE(humAccessListensAgain());
    EXPECT_EQ(cal->humLog()->log().total(), before + CalibrationPanelView::durationRunHums);
    EXPECT_NE(cal->humLogNote()->text(), note);
}

TEST_F(CalibrationByHumTest, ShowDurationEndsByItselfAfterItsTimeWithoutAHum) {
    cal->setDurationRunTime(std::chrono::milliseconds(300));
    showDuration();
    ASSERT_TRUE(humAccessListensAgain());
    EXPECT_EQ(q().pollingState(), PollingState::clarity);
    // And Show Duration can be asked for again.
    ASSERT_TRUE(until([&] { return !cal->workerInTransition(); }));
    showDuration();
    ASSERT_TRUE(humAccessListensAgain());
}

} // namespace

namespace {

// What hum access learned is the calibration page's first suggestion for the threshold, until the
// readings give one of their own; Use sets it.
TEST_F(HumAccessTest, TheLearnedLevelIsTheCalibrationPagesFirstSuggestion) {
    launchByHum(ScanMethod::oneSwitch);
    c().humAccess().setLevel(4.7);
    connectAndListen();
    forwardTo(wizardState::Calibration);
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->thresholdSuggestion()->text().contains(QStringLiteral("4.70"))) << cal->thresholdSuggestion()->text().toStdString();
    EXPECT_TRUE(cal->thresholdSuggestion()->text().contains(QStringLiteral("hum access learned")));
    ASSERT_TRUE(cal->useThresholdButton()->isEnabled());
    cal->useThresholdButton()->click();
    EXPECT_NEAR(cal->claritySlider()->scaledValue(), 4.7, 1e-9);
}

} // namespace
