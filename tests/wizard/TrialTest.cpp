// Trying newly programmed settings: the device's own hums shown with what they trigger, Keep and Go
// back, and with switch or hum access the return to the settings of before (on the trial's own
// clock: no test waits out the 90 seconds). The simulated device measures its hums against the
// threshold it stores, as the device is assumed to: a hum below it leaves the last hum length as
// it was.
#include "BackupGuard.h"
#include "HumDriver.h"
#include "ProgressBar.h"
#include "ScanRunSupport.h"
#include "SpokenNotice.h"
#include "SummaryPanelView.h"
#include "TrialFlow.h"
#include "TrialPanel.h"
#include "TrialWords.h"
#include "WizardTestSupport.h"

#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using ms = std::chrono::milliseconds;
using End = TrialCountdown::End;

class TrialTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        folders = std::make_unique<OwnUserFolders>();
        ASSERT_TRUE(folders->isValid());
        device->setQuietClarity();
    }
    void TearDown() override {
        hums.reset();
        switches.reset();
        WizardTest::TearDown();
        folders.reset();
    }

    // The wizard on the summary page, the trial on the test's clock.
    void launchToSummary() {
        launch();
        trial().setClock([this] { return now; });
        connectDevice();
        forwardTo(wizardState::Summary);
    }

    TrialFlow& trial() { return c().trial(); }
    TrialPanel* panel() {
        auto* summary = page<SummaryPanelView>();
        return summary ? summary->trialPanel() : nullptr;
    }
    bool until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const bool held = WizardDriver::waitFor(condition, timeoutMs);
        if (switches)
            switches->settle();
        return held;
    }

    // Programs the settings shown: the run, then "No" to the file question.
    void save() {
        c().saveButtonPressed();
        QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(WizardDriver::answer(question, QStringLiteral("No")));
        ASSERT_TRUE(until([&] { return !c().saveFlow().showingXMLSaveAlert(); }));
    }

    // The earlier settings programmed (their bytes kept as the device stores them), then other
    // settings (`change`) programmed over them; with `scanning` switch access is on for the second.
    void programTwice(const std::function<void()>& change, std::optional<ScanMethod> scanning) {
        q().setOutputMode(OutputMode::LongShort);
        q().setShortEnabled(true);
        q().setLongEnabled(true);
        ASSERT_NO_FATAL_FAILURE(save());
        earlierBytes = device->storedSettings();
        earlierShown = q().settings();
        if (scanning)
            switches = SwitchDriver::startScanning(c(), *scanning);
        change();
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_NE(device->storedSettings(), earlierBytes);
    }

    // Moves the trial's clock from one deadline to the next until nothing is due; what was spoken
    // at each.
    std::vector<QString> runOutTheClock() {
        std::vector<QString> said;
        for (int i = 0; i < 10; ++i) {
            const std::optional<ScanTime> next = trial().nextDeadline();
            if (!next)
                break;
            now = *next;
            trial().tick();
            said.push_back(trial().spokenNotice().lastText());
        }
        return said;
    }
    void advance(ms time) {
        now += time;
        trial().tick();
    }

    void sendKey(int key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<OwnUserFolders> folders;
    std::unique_ptr<SwitchDriver> switches;
    std::unique_ptr<HumDriver> hums;
    ScanTime now = ScanEngine::steadyNow();
    DeviceSettings earlierBytes;
    QuorvellaneSettings earlierShown;
};

// A threshold of 9.5 (0.95 on the device): the hum's 0.75 never gets above it, the device detects
// no hum, and at the countdown's end the earlier settings are programmed back, byte for byte.
TEST_F(TrialTest, UnderAThresholdOfNinePointFiveNoHumIsDetectedAndTheEarlierSettingsComeBack) {
    launchToSummary();
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.95f); }, ScanMethod::twoSwitches));
    EXPECT_FLOAT_EQ(device->storedSettings().apThreshold, 0.95f);
    // It started by itself once the file question was answered, with the settings of before.
    ASSERT_TRUE(trial().running());
    ASSERT_TRUE(trial().countdown()->counting());
    ASSERT_TRUE(trial().earlier());
    EXPECT_EQ(trial().earlier()->settings, earlierShown);
    ASSERT_NE(panel(), nullptr);
    EXPECT_FALSE(panel()->keepButton()->isVisible());
    EXPECT_TRUE(panel()->goBackButton()->isVisible());
    EXPECT_EQ(panel()->countdownLabel()->text(), TrialWords::secondsLeft(90));

    ASSERT_TRUE(until([&] { return trial().hearsHums(); }));
    const uint64_t measured = device->measuredHums();
    device->humFor(0.6);
    WizardDriver::spin(1500); // the hum and a few of the device's answers after it
    EXPECT_EQ(device->measuredHums(), measured) << "below the stored threshold";
    EXPECT_EQ(trial().countdown()->hums(), 0u);
    EXPECT_TRUE(trial().lines().empty());
    EXPECT_FALSE(panel()->keepButton()->isVisible());

    const int writes = device->writeCount();
    const std::vector<QString> said = runOutTheClock();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], TrialWords::spokenSecondsLeft(60));
    EXPECT_EQ(said[1], TrialWords::spokenSecondsLeft(30));
    EXPECT_EQ(said[2], TrialWords::spokenSecondsLeft(10));
    EXPECT_EQ(trial().countdown()->end(), End::ranOut);
    ASSERT_TRUE(until([&] { return trial().returnedOnce() && !trial().returning(); }, 15000));
    EXPECT_EQ(device->writeCount(), writes + 1);
    EXPECT_EQ(device->storedSettings(), earlierBytes);
    EXPECT_EQ(q().settings(), earlierShown);
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(trial().status(), TrialWords::returned());
    EXPECT_EQ(trial().spokenNotice().lastText(), TrialWords::returned());
    // The return asked nothing (no "Save Settings?", no file question).
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);

    // After a return no trial starts by itself, not even after the next Save.
    q().setClarity(0.6f);
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_FALSE(trial().running());
}

// The return must not wait for a disk with room: the settings it goes back to are in memory. A
// backup that fails before it (here the backups' folder is a file) is noted, and the return goes on.
TEST_F(TrialTest, ABackupThatFailsDoesNotHoldBackTheReturn) {
    launchToSummary();
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.95f); }, ScanMethod::twoSwitches));
    ASSERT_TRUE(trial().countdown() && trial().countdown()->counting());
    const QString notAFolder = folders->documents() + QStringLiteral("-not-a-folder");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    c().backups().setStore(std::make_shared<BackupStore>(notAFolder.toStdString()));
    const int writes = device->writeCount();
    runOutTheClock();
    ASSERT_TRUE(until([&] { return trial().returnedOnce() && !trial().returning(); }, 15000));
    EXPECT_EQ(device->writeCount(), writes + 1);
    EXPECT_EQ(device->storedSettings(), earlierBytes);
    ASSERT_TRUE(c().backups().failure().has_value()) << "the backup was tried";
    EXPECT_EQ(c().backups().failure()->kind, Problem::Kind::backupNotWritten);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);

    // A Save of the wearer's own still needs its backup.
    q().setClarity(0.6f);
    const int before = device->writeCount();
    c().saveButtonPressed();
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"), 15000), nullptr);
    EXPECT_EQ(device->writeCount(), before);
}

// A sensible threshold: the device detects the hum, Keep appears, and a hum selects it.
TEST_F(TrialTest, WithASensibleThresholdAHumOffersKeepAndAHumSelectsIt) {
    launch();
    trial().setClock([this] { return now; });
    hums = std::make_unique<HumDriver>(c(), *device);
    ScanPreferences preferences;
    preferences.settings.method = ScanMethod::oneSwitch;
    preferences.byHum = true;
    c().startScanning(preferences);
    c().humAccess().setLevel(4.5);
    connectDevice();
    ASSERT_TRUE(hums->untilListening());
    forwardTo(wizardState::Summary);
    q().setClarity(0.5f);
    const int writes = device->writeCount();
    c().saveButtonPressed();
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_TRUE(WizardDriver::answer(question, QStringLiteral("No")));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return trial().running(); }));
    EXPECT_EQ(c().humAccess().waiting(), HumAccess::Wait::trial);

    // The device answers with the last hum's length only: a hum as long as the one before is
    // not told from it, so the hum that offers Keep is longer than the one that selects it.
    ASSERT_TRUE(hums->deviceHum(0.5));
    ASSERT_EQ(trial().lines().size(), 1u);
    EXPECT_TRUE(trial().lines().back().hum.isShort);
    ASSERT_TRUE(panel()->keepButton()->isVisible());
    EXPECT_TRUE(trial().countdown()->counting()) << "a hum does not stop the countdown";
    ASSERT_TRUE(hums->selectWithOneSwitch(panel()->keepButton()));
    EXPECT_EQ(trial().countdown()->end(), End::kept);
    EXPECT_EQ(trial().status(), TrialWords::kept());
    EXPECT_FALSE(runOutTheClock().size());
    EXPECT_EQ(device->writeCount(), writes + 1);
    EXPECT_FLOAT_EQ(device->storedSettings().apThreshold, 0.5f);
    ASSERT_TRUE(hums->untilListening()) << "hum access has the line back";
}

// Each detected hum's line: its length, its class by the programmed cutoff and what it triggers.
TEST(TrialWordsTest, EachHumSaysItsClassAndWhatItTriggers) {
    using Path = QuorvellaneSwitch::OutputPath;
    using Mode = QuorvellaneSwitch::OutputMode;
    struct Row {
        const char* name;
        Path path;
        Mode mode;
        bool shortOn, longOn;
        double seconds;
        const char* line;
    };
    const std::vector<Row> rows = {
        {"jack, short", Path::Switch, Mode::LongShort, true, true, 0.8, "Hum of 0.80s, short: switch jack #1"},
        {"jack, long", Path::Switch, Mode::LongShort, true, true, 2.0, "Hum of 2.00s, long: switch jack #2"},
        {"jack, at the cutoff", Path::Switch, Mode::LongShort, true, true, 1.0, "Hum of 1.00s, short: switch jack #1"},
        {"jack, direct", Path::Switch, Mode::Direct, false, false, 0.8, "Hum of 0.80s: switch jack #2"},
        {"USB, short", Path::USBKeyboard, Mode::LongShort, true, true, 0.4, "Hum of 0.40s, short: Space"},
        {"USB, long", Path::USBKeyboard, Mode::LongShort, true, true, 1.6, "Hum of 1.60s, long: ~1"},
        {"Bluetooth, long", Path::BTKeyboard, Mode::LongShort, true, true, 1.6, "Hum of 1.60s, long: ~1"},
        {"USB, direct", Path::USBKeyboard, Mode::Direct, false, false, 2.4, "Hum of 2.40s: F7"},
        {"short off", Path::USBKeyboard, Mode::LongShort, false, true, 0.4,
         "Hum of 0.40s, short: the short output is off"},
        {"long off", Path::Switch, Mode::LongShort, true, false, 1.6, "Hum of 1.60s, long: the long output is off"},
    };
    for (const Row& row : rows) {
        QuorvellaneSettings s;
        s.outputPath = row.path;
        s.outputMode = row.mode;
        s.shortEnabled = row.shortOn;
        s.longEnabled = row.longOn;
        s.cutoff = 1.0f;
        s.outputKeys = {OutputKey::F7, OutputKey::Space, OutputKey::Tilde1};
        const TrialHum hum = TrialHum::of(row.seconds, TrialWords::outputsOf(s));
        EXPECT_EQ(TrialWords::humLine(hum, s, false), QString::fromLatin1(row.line)) << row.name;
    }
}

// The device's answers as they come: its memory of the hum before the trial is no hum; each new
// length is a line (large, newest first), spoken; a length repeated is the same hum.
TEST_F(TrialTest, EachHumTheDeviceDetectsIsShownAndSpokenWithWhatItTriggers) {
    device->setHumLengths({HumLength{30}}); // the hum before the trial: 1.20s
    launchToSummary();
    q().setOutputPath(OutputPath::USBKeyboard);
    q().setOutputKeys({OutputKey::F1, OutputKey::RightArrow, OutputKey::F5});
    q().setCutoff(1.0f);
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.55f); }, std::nullopt));
    ASSERT_FALSE(trial().running()) << "without switch access a helper starts it";
    ASSERT_TRUE(panel()->tryButton()->isVisible());
    window()->activateWindow();
    panel()->tryButton()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(until([&] { return panel()->tryButton()->hasFocus(); }));
    panel()->tryButton()->click();
    ASSERT_TRUE(trial().running());
    // Try it goes; the focus goes on to the trial's own choice, not to the buttons below it.
    EXPECT_TRUE(panel()->goBackButton()->hasFocus());
    ASSERT_TRUE(until([&] { return trial().hearsHums(); }));
    WizardDriver::spin(300);
    EXPECT_TRUE(trial().lines().empty()) << "the device's memory of the hum before";
    device->setHumLengths({HumLength{20}}); // 0.80s: short
    ASSERT_TRUE(until([&] { return trial().lines().size() == 1; }));
    EXPECT_EQ(panel()->humLabel()->text(), QStringLiteral("Hum of 0.80s, short: [Right Arrow]"));
    EXPECT_EQ(trial().spokenNotice().lastText(), panel()->humLabel()->text());
    device->setHumLengths({HumLength{50}}); // 2.00s: long
    ASSERT_TRUE(until([&] { return trial().lines().size() == 2; }));
    EXPECT_EQ(panel()->humLabel()->text(), QStringLiteral("Hum of 2.00s, long: F5"));
    EXPECT_EQ(panel()->earlierHumsLabel()->text(), QStringLiteral("Hum of 0.80s, short: [Right Arrow]"));
    WizardDriver::spin(300);
    EXPECT_EQ(trial().lines().size(), 2u) << "a length repeated is the same hum";
}

// Go back programs the settings of before with the progress of a Save and asks nothing; Keep
// leaves the device as it is. Without switch access neither has a countdown before it.
TEST_F(TrialTest, GoBackProgramsTheEarlierSettingsAndKeepLeavesTheNewOnes) {
    launchToSummary();
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.7f); }, std::nullopt));
    const DeviceSettings newBytes = device->storedSettings();

    panel()->tryButton()->click();
    ASSERT_TRUE(trial().running());
    EXPECT_FALSE(trial().countdown()->counting());
    EXPECT_FALSE(panel()->countdownLabel()->isVisible());
    EXPECT_TRUE(panel()->keepButton()->isVisible()) << "a helper decides";
    panel()->keepButton()->click();
    EXPECT_EQ(trial().countdown()->end(), End::kept);
    ASSERT_TRUE(until([&] { return q().pollingState() == PollingState::none && !q().bgIsProcessing(); }));
    EXPECT_EQ(device->storedSettings(), newBytes);
    EXPECT_TRUE(panel()->tryButton()->isVisible()) << "it can be tried again";

    panel()->tryButton()->click();
    ASSERT_TRUE(trial().running());
    const int writes = device->writeCount();
    device->setAnswerDelay(ms(30)); // long enough a run to see its progress
    bool progressShown = false;
    QObject::connect(&q(), &QuorvellaneSwitch::connectionStateChanged, &c(), [&] {
        auto* summary = page<SummaryPanelView>();
        if (summary && q().connectionState() == ConnectionStatus::writing)
            progressShown = progressShown || !summary->writingBox()->isHidden();
    });
    panel()->goBackButton()->click();
    ASSERT_TRUE(until([&] { return !trial().returning(); }, 15000));
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(trial().countdown()->end(), End::wentBack);
    EXPECT_EQ(device->writeCount(), writes + 1);
    EXPECT_EQ(device->storedSettings(), earlierBytes);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr) << "nothing asked before or after";
    EXPECT_TRUE(q().justSaved());
    EXPECT_FALSE(panel()->tryButton()->isVisible());
}

// With switch access off nothing counts down, however long the trial runs.
TEST_F(TrialTest, WithScanningOffNoCountdownRunsAndNothingComesBackByItself) {
    launchToSummary();
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.95f); }, std::nullopt));
    EXPECT_FALSE(trial().running());
    panel()->tryButton()->click();
    ASSERT_TRUE(trial().running());
    EXPECT_FALSE(trial().nextDeadline());
    const int writes = device->writeCount();
    advance(ms(200'000));
    WizardDriver::spin(200);
    EXPECT_TRUE(trial().running());
    EXPECT_EQ(device->writeCount(), writes);
    EXPECT_FALSE(trial().returnedOnce());
}

// A helper's mouse press or a key that is no switch key stops the countdown (spoken); the
// wearer's switch key, a key the device types and a modifier do not.
TEST_F(TrialTest, AHelpersMouseOrKeyStopsTheCountdownButTheSwitchAndTheDevicesKeysDoNot) {
    launchToSummary();
    q().setOutputPath(OutputPath::USBKeyboard);
    q().setOutputKeys({OutputKey::F1, OutputKey::RightArrow, OutputKey::F5});
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.6f); }, ScanMethod::twoSwitches));
    struct Row {
        const char* name;
        std::function<void()> act;
        bool stops;
    };
    const std::vector<Row> rows = {
        {"the switch key", [&] { sendKey(Qt::Key_Space); }, false},
        {"the device's long key", [&] { sendKey(Qt::Key_F5); }, false},
        {"the device's short key", [&] { sendKey(Qt::Key_Right); }, false},
        {"Shift", [&] { sendKey(Qt::Key_Shift); }, false},
        {"a letter", [&] { sendKey(Qt::Key_A); }, true},
        {"the mouse", [&] { QTest::mousePress(page<SummaryPanelView>(), Qt::LeftButton); }, true},
    };
    float clarity = 0.6f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(trial().running());
        ASSERT_TRUE(trial().countdown()->counting());
        row.act();
        EXPECT_EQ(trial().countdown()->counting(), !row.stops);
        if (row.stops) {
            EXPECT_EQ(trial().spokenNotice().lastText(), TrialWords::helperPresent());
            EXPECT_TRUE(panel()->keepButton()->isVisible()) << "the helper decides";
            const int writes = device->writeCount();
            EXPECT_TRUE(runOutTheClock().empty());
            EXPECT_EQ(device->writeCount(), writes);
        }
        trial().keep();
        // The next trial: other settings saved.
        clarity += 0.05f;
        q().setClarity(clarity);
        ASSERT_NO_FATAL_FAILURE(save());
    }
}

// Closing during the countdown programs the settings of before back first; the shut-down waits
// for that write.
TEST_F(TrialTest, ClosingDuringTheCountdownProgramsTheEarlierSettingsBackFirst) {
    struct Row {
        const char* name;
        bool byCloseButton;
    };
    for (const Row& row : {Row{"Close", true}, Row{"the window closed", false}}) {
        SCOPED_TRACE(row.name);
        device = std::make_unique<FakeQuorvellane>();
        device->setQuietClarity();
        device->start();
        launchToSummary();
        ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.9f); }, ScanMethod::twoSwitches));
        ASSERT_TRUE(trial().countdown()->counting());
        const int writes = device->writeCount();
        if (row.byCloseButton) {
            c().closeButtonPressed();
            ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?")),
                                             QStringLiteral("Yes")));
        } else {
            window()->close();
        }
        ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000));
        EXPECT_EQ(trial().countdown()->end(), End::closing);
        EXPECT_EQ(device->writeCount(), writes + 1);
        EXPECT_EQ(device->storedSettings(), earlierBytes);
        // Written before the port was let go.
        EXPECT_GE(lineIndex("The earlier settings are back."), 0);
        switches.reset();
        delegate.reset();
    }
}

// Another device connected meanwhile stops the countdown, which says so; nothing goes back to it.
TEST_F(TrialTest, AnotherDeviceStopsTheCountdown) {
    launchToSummary();
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.9f); }, ScanMethod::twoSwitches));
    ASSERT_TRUE(trial().countdown()->counting());
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    EXPECT_TRUE(trial().countdown()->counting()) << "the same dongle may come back";
    device->setVersionText("Quorvellane 2.0");
    device->replug();
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Another Quorvellane")), nullptr);
    EXPECT_EQ(trial().countdown()->end(), End::otherDevice);
    EXPECT_EQ(trial().status(), TrialWords::otherDevice());
    EXPECT_EQ(trial().spokenNotice().lastText(), TrialWords::otherDevice());
    EXPECT_EQ(panel()->statusLabel()->text(), TrialWords::otherDevice());
    const int writes = device->writeCount();
    EXPECT_TRUE(runOutTheClock().empty());
    WizardDriver::spin(200);
    EXPECT_EQ(device->writeCount(), writes);
}

// With the USB keyboard as output, a key of the device's that reaches the window within 0.5 s of
// a detected hum, before or after it, is said on the hum's line; later, it is not.
TEST_F(TrialTest, AKeyOfTheDeviceWithinHalfASecondOfAHumIsSaidOnItsLine) {
    launchToSummary();
    q().setOutputPath(OutputPath::USBKeyboard);
    q().setOutputKeys({OutputKey::F1, OutputKey::RightArrow, OutputKey::F5});
    q().setCutoff(1.0f);
    ASSERT_NO_FATAL_FAILURE(programTwice([&] { q().setClarity(0.55f); }, std::nullopt));
    struct Row {
        const char* name;
        int keyBeforeMs; // the key this long before the hum (negative: after it)
        bool arrived;
    };
    const std::vector<Row> rows = {
        {"after the hum", -300, true},
        {"before the hum", 400, true},
        {"long after the hum", -700, false},
        {"long before the hum", 800, false},
    };
    uint16_t counts = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panel()->tryButton()->click();
        ASSERT_TRUE(trial().running());
        ASSERT_TRUE(until([&] { return trial().hearsHums(); }));
        if (row.keyBeforeMs > 0) {
            sendKey(Qt::Key_Right);
            now += ms(row.keyBeforeMs);
        }
        ++counts;
        device->setHumLengths({HumLength{counts}});
        ASSERT_TRUE(until([&] { return trial().lines().size() == 1; }));
        if (row.keyBeforeMs < 0) {
            now += ms(-row.keyBeforeMs);
            sendKey(Qt::Key_Right);
        }
        const QString plain = TrialWords::humLine(trial().lines().back().hum, trial().programmedSettings(), false);
        EXPECT_EQ(panel()->humLabel()->text(),
                  row.arrived ? TrialWords::humLine(trial().lines().back().hum, trial().programmedSettings(), true)
                              : plain);
        EXPECT_EQ(panel()->humLabel()->text().endsWith(QStringLiteral("(the key arrived at this computer)")), row.arrived);
        trial().keep();
        now += ms(5000);
    }
}

} // namespace
