// What switch access does besides a whole run: the switch keys reach only scanning, a helper's
// other keys and the mouse pause it, Esc leaves it for the run, a held key is one press, alerts
// start at their safe answer, one-switch scanning pauses after its rounds and says so, and Load
// and Cancel take the switch user's way.
#include "ConnectPanelView.h"
#include "DocumentsFiles.h"
#include "HumAccess.h"
#include "KeyCounter.h"
#include "ModePanelView.h"
#include "ScanChoices.h"
#include "ScanFrame.h"
#include "SwitchDriver.h"
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

using ms = std::chrono::milliseconds;

class SwitchScanningTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        ASSERT_TRUE(home.isValid());
        previousDocuments = qgetenv("XDG_DOCUMENTS_DIR");
        qputenv("XDG_DOCUMENTS_DIR", home.filePath(QStringLiteral("Documents")).toLocal8Bit());
    }
    void TearDown() override {
        WizardTest::TearDown();
        qputenv("XDG_DOCUMENTS_DIR", previousDocuments);
    }

    void launchScanning(ScanMethod method) {
        launch();
        driver = SwitchDriver::startScanning(c(), method);
    }
    // On the mode page in long/short mode, where two check boxes can be scanned.
    ModePanelView* modePage() {
        connectDevice();
        q().setOutputMode(OutputMode::LongShort);
        forwardTo(wizardState::Mode);
        driver->settle();
        return page<ModePanelView>();
    }
    SwitchScanner& scanner() { return c().scanner(); }
    // Selects "Switch Access…" by two switches: the panel that opens, scanned.
    QDialog* openPanelByScanning() {
        if (!driver->selectWithTwoSwitches(c().scanningButton()))
            return nullptr;
        QDialog* panel = scanner().panel();
        if (panel && panel->isVisible())
            driver->settle();
        return panel && panel->isVisible() ? panel : nullptr;
    }
    static void sendKey(QEvent::Type type, Qt::Key key, bool repeat = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &event);
    }

    QTemporaryDir home;
    QByteArray previousDocuments;
    std::unique_ptr<SwitchDriver> driver;
};

// Space on a highlighted check box moves on instead of ticking it, Enter selects it (as a click);
// the scan frame is round the item that has the focus.
TEST_F(SwitchScanningTest, SwitchKeysReachOnlyScanning) {
    launchScanning(ScanMethod::twoSwitches);
    ModePanelView* mode = modePage();
    ASSERT_NE(mode, nullptr);
    // Space moves the highlight on, to the long output's box.
    for (int i = 0; i < 20 && scanner().highlighted() != mode->longBox(); ++i) {
        driver->press(Qt::Key_Space);
        driver->wait(ms(600));
    }
    ASSERT_EQ(scanner().highlighted(), mode->longBox());
    const bool ticked = mode->longBox()->isChecked();
    EXPECT_EQ(QApplication::focusWidget(), mode->longBox());
    KeyCounter counter;
    mode->longBox()->installEventFilter(&counter);
    auto* frame = c().window()->findChild<ScanFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->target(), mode->longBox());
    EXPECT_TRUE(frame->isVisible());
    driver->press(Qt::Key_Space);
    EXPECT_EQ(counter.keys, 0) << "the switch key reached the control";
    EXPECT_EQ(mode->longBox()->isChecked(), ticked);
    EXPECT_NE(scanner().highlighted(), mode->longBox());
    ASSERT_TRUE(driver->selectWithTwoSwitches(mode->longBox()));
    EXPECT_NE(mode->longBox()->isChecked(), ticked);
}

// A key held down sends repeats: one step, however many come.
TEST_F(SwitchScanningTest, AHeldSwitchCountsOnce) {
    launchScanning(ScanMethod::twoSwitches);
    ASSERT_NE(modePage(), nullptr);
    const QList<QWidget*> items = scanner().items();
    ASSERT_GE(items.size(), 4);
    const qsizetype start = items.indexOf(scanner().highlighted());
    sendKey(QEvent::KeyPress, Qt::Key_Space);
    driver->wait(ms(200));
    for (int i = 0; i < 10; ++i) {
        sendKey(QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(QEvent::KeyPress, Qt::Key_Space, true);
        driver->wait(ms(50));
    }
    sendKey(QEvent::KeyRelease, Qt::Key_Space);
    driver->settle();
    EXPECT_EQ(items.indexOf(scanner().highlighted()), (start + 1) % items.size());
}

// A helper's other key or mouse click pauses one-switch scanning where the focus is; the next
// switch press goes on from the first item without selecting.
TEST_F(SwitchScanningTest, AHelpersKeysAndMousePauseScanning) {
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "key");
        launchScanning(ScanMethod::oneSwitch);
        ModePanelView* mode = modePage();
        ASSERT_NE(mode, nullptr);
        if (mouse)
            QTest::mouseClick(mode->shortBox(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(scanner().engine().pause(), ScanPause::fromOutside);
        QWidget* helpersFocus = QApplication::focusWidget();
        driver->wait(ms(20000));
        EXPECT_EQ(QApplication::focusWidget(), helpersFocus) << "the highlight never pulls the focus away";
        EXPECT_EQ(scanner().highlighted(), nullptr);
        const bool shortOn = q().shortEnabled(), longOn = q().longEnabled();
        driver->press(Qt::Key_Space);
        EXPECT_EQ(scanner().engine().pause(), ScanPause::none);
        EXPECT_EQ(scanner().highlighted(), scanner().items().value(0));
        EXPECT_EQ(q().shortEnabled(), shortOn);
        EXPECT_EQ(q().longEnabled(), longOn);
        shutDown();
        delegate.reset();
    }
}

// Esc leaves scanning for this run: Space is a key of the focused control again, and the choice
// kept for the next start is untouched.
TEST_F(SwitchScanningTest, EscLeavesScanningForThisRun) {
    {
        QSettings store;
        ScanPreferences kept;
        kept.settings.method = ScanMethod::twoSwitches;
        kept.save(store);
    }
    launchScanning(ScanMethod::twoSwitches);
    ModePanelView* mode = modePage();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(scanner().isOn());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(scanner().isOn());
    EXPECT_EQ(c().notice()->text(), SwitchScanner::leftText());
    EXPECT_EQ(c().currentState(), wizardState::Mode) << "Esc did not also cancel";
    EXPECT_EQ(c().alerts().currentBox(), nullptr);
    mode->longBox()->setFocus();
    const bool ticked = mode->longBox()->isChecked();
    QTest::keyClick(mode->longBox(), Qt::Key_Space);
    EXPECT_NE(mode->longBox()->isChecked(), ticked);
    QSettings store;
    EXPECT_EQ(ScanPreferences::load(store).settings.method, ScanMethod::twoSwitches);
}

// After its rounds without a press one-switch scanning pauses and says how to go on; a press
// goes on at the first item.
TEST_F(SwitchScanningTest, OneSwitchPausesAfterItsRoundsAndSaysSo) {
    launchScanning(ScanMethod::oneSwitch);
    const int items = static_cast<int>(scanner().items().size());
    ASSERT_GE(items, 2);
    int steps = 0;
    while (scanner().nextDeadline() && steps < 100) {
        driver->wait(std::max(ms(1), *scanner().nextDeadline() - driver->now()));
        ++steps;
    }
    EXPECT_EQ(scanner().engine().pause(), ScanPause::afterLoops);
    EXPECT_EQ(steps, items * scanner().engine().settings().loops);
    EXPECT_EQ(scanner().highlighted(), nullptr);
    EXPECT_TRUE(c().notice()->isVisible());
    EXPECT_EQ(c().notice()->text(), SwitchScanner::pausedText());
    driver->press(Qt::Key_Space);
    EXPECT_EQ(scanner().highlighted(), scanner().items().value(0));
    EXPECT_EQ(c().notice()->text(), SwitchScanner::resumedText());
    EXPECT_EQ(c().currentState(), wizardState::Welcome) << "the press that goes on selects nothing";
}

// "Another Quorvellane" is scanned from "Read Its Settings", which programs nothing.
TEST_F(SwitchScanningTest, AnotherDeviceIsScannedFromReadingItsSettings) {
    launchScanning(ScanMethod::twoSwitches);
    connectDevice();
    forwardTo(wizardState::Mode);
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    device->setVersionText("Quorvellane 2.0");
    device->replug();
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Another Quorvellane"));
    ASSERT_NE(question, nullptr);
    driver->settle();
    ASSERT_NE(scanner().highlighted(), nullptr);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(scanner().highlighted())->text(), QStringLiteral("Read Its Settings"));
    EXPECT_EQ(scanner().items().size(), 2);
}

// Cancel asks first even where nothing would be lost; No keeps the wizard going.
TEST_F(SwitchScanningTest, CancelAsksFirstWhileScanning) {
    launchScanning(ScanMethod::twoSwitches);
    connectDevice();
    forwardTo(wizardState::Mode);
    c().saveButtonPressed();
    ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")),
                                     QStringLiteral("No")));
    ASSERT_TRUE(q().deviceHoldsSettings());
    driver->settle();
    ASSERT_TRUE(driver->selectWithTwoSwitches(c().button(ButtonOptions::Cancel)));
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?")), nullptr);
    driver->settle();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(scanner().highlighted())->text(), QStringLiteral("No"));
    ASSERT_TRUE(driver->selectWithTwoSwitches(scanner().highlighted()));
    EXPECT_FALSE(delegate->isShuttingDown());
}

// Load offers the settings files in Documents (newest first) and the file dialog beside them.
TEST_F(SwitchScanningTest, LoadOffersTheFilesInDocuments) {
    launchScanning(ScanMethod::twoSwitches);
    connectDevice();
    // Two files in Documents: one with other settings than the device's.
    const OutputMode deviceMode = q().outputMode();
    q().setOutputMode(deviceMode == OutputMode::Direct ? OutputMode::LongShort : OutputMode::Direct);
    const QuorvellaneSettings other = q().settings();
    QDir().mkpath(DocumentsFiles::folder());
    ASSERT_TRUE(q().writeXML(QDir(DocumentsFiles::folder()).filePath(QStringLiteral("other.xml"))));
    q().setOutputMode(deviceMode);
    ASSERT_NE(q().settings(), other);
    auto* connect = page<ConnectPanelView>();
    ASSERT_NE(connect, nullptr);
    ASSERT_TRUE(driver->selectWithTwoSwitches(connect->loadButton()));
    ASSERT_TRUE(c().scanChoices()->isOffered());
    EXPECT_EQ(files.openQuestions, 0) << "no dialog that a switch cannot work";
    QStringList labels;
    for (QPushButton* b : c().scanChoices()->buttons())
        labels << b->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("other.xml"), QStringLiteral("Choose a file…"),
                                   QStringLiteral("Cancel")}));
    ASSERT_TRUE(driver->selectWithTwoSwitches(c().scanChoices()->buttons().value(0)));
    EXPECT_EQ(q().settings(), other);
    EXPECT_FALSE(c().scanChoices()->isOffered());
    // The file dialog is there for a helper, and said to be theirs.
    ASSERT_TRUE(driver->selectWithTwoSwitches(connect->loadButton()));
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(scanner(), QStringLiteral("Choose a file…"))));
    EXPECT_EQ(files.openQuestions, 1);
    EXPECT_EQ(c().notice()->text(), SwitchScanner::helperText());
}

// Saving in Documents never replaces a file: the next name gets a number.
TEST_F(SwitchScanningTest, SaveInDocumentsAddsANumberToATakenName) {
    launchScanning(ScanMethod::twoSwitches);
    connectDevice();
    QDir().mkpath(DocumentsFiles::folder());
    const QString taken = QDir(DocumentsFiles::folder()).filePath(QStringLiteral("Quorvellane settings.xml"));
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's file");
    }
    c().saveFlow().saveInDocuments();
    const QString numbered = QDir(DocumentsFiles::folder()).filePath(QStringLiteral("Quorvellane settings (2).xml"));
    ASSERT_TRUE(QFile::exists(numbered));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(c().notice()->text(), SaveFlow::savedText(numbered));
}

} // namespace

namespace {

QRadioButton* radioLabelled(QWidget* panel, const QString& text) {
    for (QRadioButton* r : panel->findChildren<QRadioButton*>())
        if (r->text() == text)
            return r;
    return nullptr;
}

const QString oneSwitchLabel = QStringLiteral("One switch: the highlight moves by itself");
const QString twoSwitchesLabel = QStringLiteral("Two switches: switch 1 moves, switch 2 selects");

// A change of the scanning method made by scanning is on trial: a press under the new settings
// within 15 s keeps it (and it is remembered); without one the settings of before come back,
// the panel shows them, and this is said.
TEST_F(SwitchScanningTest, AChangeMadeByScanningIsKeptOnlyAfterAPress) {
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "pressed" : "no press");
        QSettings().clear();
        launchScanning(ScanMethod::twoSwitches);
        QDialog* panel = openPanelByScanning();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(scanner().items().contains(radioLabelled(panel, oneSwitchLabel)));
        ASSERT_TRUE(driver->selectWithTwoSwitches(radioLabelled(panel, oneSwitchLabel)));
        EXPECT_TRUE(scanner().engine().onTrial());
        EXPECT_EQ(scanner().engine().settings().method, ScanMethod::oneSwitch);
        EXPECT_EQ(c().notice()->text(), SwitchScanner::trialText());
        if (pressed) {
            driver->wait(ms(5000));
            driver->press(Qt::Key_Space);
            EXPECT_FALSE(scanner().engine().onTrial());
            EXPECT_EQ(scanner().preferences().settings.method, ScanMethod::oneSwitch);
            EXPECT_EQ(c().notice()->text(), SwitchScanner::keptText());
            EXPECT_EQ(ScanPreferences::load(QSettings()).settings.method, ScanMethod::oneSwitch);
        } else {
            driver->wait(ScanEngine::confirmationTime + ms(100));
            EXPECT_FALSE(scanner().engine().onTrial());
            EXPECT_EQ(scanner().engine().settings().method, ScanMethod::twoSwitches);
            EXPECT_EQ(c().notice()->text(), SwitchScanner::restoredText());
            EXPECT_TRUE(radioLabelled(panel, twoSwitchesLabel)->isChecked());
            EXPECT_EQ(ScanPreferences::load(QSettings()).settings.method, ScanMethod::off) << "nothing written";
        }
        shutDown();
        delegate.reset();
    }
}

// A helper's click in the panel is final at once and remembered; Off ends scanning.
TEST_F(SwitchScanningTest, AHelpersChangeInThePanelIsFinalAtOnce) {
    launchScanning(ScanMethod::twoSwitches);
    c().scanningButton()->click();
    QDialog* panel = scanner().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QRadioButton* off = radioLabelled(panel, QStringLiteral("Off"));
    ASSERT_NE(off, nullptr);
    // On its mark: a radio button takes clicks on its mark and its text, not the room beside them.
    QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(8, off->height() / 2));
    EXPECT_FALSE(scanner().engine().onTrial());
    EXPECT_FALSE(scanner().isOn());
    EXPECT_EQ(ScanPreferences::load(QSettings()).settings.method, ScanMethod::off);
    QTest::mouseClick(radioLabelled(panel, oneSwitchLabel), Qt::LeftButton, {}, QPoint(8, off->height() / 2));
    EXPECT_TRUE(scanner().isOn());
    EXPECT_EQ(ScanPreferences::load(QSettings()).settings.method, ScanMethod::oneSwitch);
}

} // namespace

namespace {

// The wizard starts scanned as the panel's choice was kept, or as the command line says for the
// run, without the kept choice changing.
TEST_F(SwitchScanningTest, TheStartTakesTheKeptChoiceOrTheCommandLines) {
    struct Case {
        std::optional<ScanMethod> kept;
        ScanStart start;
        ScanMethod expected;
        std::chrono::milliseconds interval;
    };
    const Case cases[] = {
        {std::nullopt, {}, ScanMethod::off, ScanRanges::interval.standard},
        {ScanMethod::oneSwitch, {}, ScanMethod::oneSwitch, ScanRanges::interval.standard},
        {ScanMethod::oneSwitch, {ScanMethod::twoSwitches, 2.5, std::nullopt}, ScanMethod::twoSwitches, ms(2500)},
        {std::nullopt, {ScanMethod::oneSwitch, std::nullopt, std::nullopt}, ScanMethod::oneSwitch, ScanRanges::interval.standard},
        {ScanMethod::twoSwitches, {ScanMethod::off, std::nullopt, std::nullopt}, ScanMethod::off, ScanRanges::interval.standard},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.expected));
        QSettings().clear();
        if (row.kept) {
            QSettings store;
            ScanPreferences kept;
            kept.settings.method = *row.kept;
            kept.save(store);
        }
        delegate = std::make_unique<AppDelegate>();
        delegate->setFileChooser(&files);
        delegate->setQuitsApplication(false);
        delegate->setScanStart(row.start);
        q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());
        delegate->applicationDidFinishLaunching();
        EXPECT_EQ(scanner().engine().settings().method, row.expected);
        EXPECT_EQ(scanner().engine().settings().interval, row.interval);
        EXPECT_EQ(scanner().isOn(), row.expected != ScanMethod::off);
        EXPECT_EQ(ScanPreferences::load(QSettings()).settings.method, row.kept.value_or(ScanMethod::off));
        shutDown();
        delegate.reset();
    }
}

// A switch key changed by scanning: the confirming press is made with the new key, and without
// it the old keys come back.
TEST_F(SwitchScanningTest, ASwitchKeyChangedByScanningWaitsForAPressOfTheNewKey) {
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "pressed" : "no press");
        QSettings().clear();
        launchScanning(ScanMethod::twoSwitches);
        ASSERT_NE(openPanelByScanning(), nullptr);
        QComboBox* firstKey = nullptr;
        for (QWidget* w : scanner().items())
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && !firstKey)
                firstKey = combo;
        ASSERT_NE(firstKey, nullptr);
        // The list of keys in the panel: the first group, then Tab (third of the offered keys).
        ASSERT_TRUE(driver->selectWithTwoSwitches(firstKey));
        driver->settle();
        ASSERT_TRUE(driver->selectWithTwoSwitches(scanner().items().value(0)));
        ASSERT_TRUE(driver->selectWithTwoSwitches(
            SwitchDriver::itemLabelled(scanner(), ScanPreferences::keyName(Qt::Key_Tab))));
        EXPECT_TRUE(scanner().engine().onTrial());
        if (pressed) {
            driver->press(Qt::Key_Tab);
            EXPECT_FALSE(scanner().engine().onTrial());
            EXPECT_EQ(scanner().preferences().keys.first, Qt::Key_Tab);
            EXPECT_EQ(ScanPreferences::load(QSettings()).keys.first, Qt::Key_Tab);
        } else {
            driver->wait(ScanEngine::confirmationTime + ms(100));
            EXPECT_EQ(scanner().preferences().keys.first, Qt::Key_Space);
            EXPECT_EQ(firstKey->currentText(), ScanPreferences::keyName(Qt::Key_Space));
            // Space is switch 1 again: it moves the highlight.
            QWidget* before = scanner().highlighted();
            driver->press(Qt::Key_Space);
            EXPECT_NE(scanner().highlighted(), before);
        }
        shutDown();
        delegate.reset();
    }
}

} // namespace

namespace {

QWidget* panelControl(QDialog* panel, const char* name) {
    return panel->findChild<QWidget*>(QString::fromLatin1(name));
}

// Scanning reaches the panel's hum access: the check box that makes hums the switches (a trial,
// as every change by scanning), and the hum level, adjusted with Lower and Higher; the level the
// scanner was given is what the panel shows, and the one chosen is told by the scanner.
TEST_F(SwitchScanningTest, ScanningReachesHumAccessAndTheHumLevelInThePanel) {
    launch();
    driver = std::make_unique<SwitchDriver>(scanner());
    ScanPreferences byHum;
    byHum.settings.method = ScanMethod::twoSwitches;
    byHum.byHum = true;
    c().startScanning(byHum);
    driver->settle();
    scanner().setHumLevelShown(4.2);
    QSignalSpy chosen(&scanner(), &SwitchScanner::humLevelChosen);
    QDialog* panel = openPanelByScanning();
    ASSERT_NE(panel, nullptr);
    auto* level = qobject_cast<QDoubleSpinBox*>(panelControl(panel, "humLevel"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), QStringLiteral("4.2"));
    ASSERT_TRUE(scanner().items().contains(level));
    ASSERT_TRUE(driver->selectWithTwoSwitches(level));
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(scanner(), QStringLiteral("Higher"))));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_NEAR(chosen.at(0).at(0).toDouble(), 4.3, 1e-9);
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(scanner(), QStringLiteral("Lower"))));
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(scanner(), QStringLiteral("Lower"))));
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_NEAR(chosen.at(2).at(0).toDouble(), 4.1, 1e-9);
    EXPECT_EQ(level->text(), QStringLiteral("4.1"));
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(scanner(), QStringLiteral("Done"))));
    // The level is not a scanning choice: no trial.
    EXPECT_FALSE(scanner().engine().onTrial());
    // Kept for the panel opened next time, and a level given while it is open is shown at once.
    EXPECT_EQ(scanner().humLevelShown(), std::optional<double>(level->value()));
    scanner().setHumLevelShown(6.0);
    EXPECT_EQ(level->text(), QStringLiteral("6.0"));

    // Hums no longer the switches, by scanning: on trial like every change made so.
    auto* hums = qobject_cast<QCheckBox*>(panelControl(panel, "byHum"));
    ASSERT_NE(hums, nullptr);
    ASSERT_TRUE(hums->isChecked());
    ASSERT_TRUE(driver->selectWithTwoSwitches(hums));
    EXPECT_FALSE(hums->isChecked());
    EXPECT_TRUE(scanner().engine().onTrial());
    EXPECT_FALSE(scanner().humDriven());
    EXPECT_FALSE(c().humAccess().isOn());
    driver->settle();
    EXPECT_FALSE(scanner().items().contains(level)) << "the level goes with hum access";
    driver->press(Qt::Key_Space);
    EXPECT_FALSE(scanner().engine().onTrial());
    EXPECT_FALSE(ScanPreferences::load(QSettings()).byHum);
}

// A helper who ticks hum access in the panel turns it on at once and for the next start.
TEST_F(SwitchScanningTest, AHelperTurnsHumAccessOnInThePanel) {
    launchScanning(ScanMethod::oneSwitch);
    c().scanningButton()->click();
    QDialog* panel = scanner().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    auto* hums = qobject_cast<QCheckBox*>(panelControl(panel, "byHum"));
    ASSERT_NE(hums, nullptr);
    // On its mark: a check box takes clicks on its mark and its text.
    QTest::mouseClick(hums, Qt::LeftButton, {}, QPoint(8, hums->height() / 2));
    EXPECT_TRUE(scanner().humDriven());
    EXPECT_TRUE(c().humAccess().isOn());
    EXPECT_TRUE(ScanPreferences::load(QSettings()).byHum);
    EXPECT_FALSE(panelControl(panel, "humLevel")->isHidden());
}

} // namespace
