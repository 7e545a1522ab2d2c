// The application shell: the window's first frame, and the ordered shut-down by every way of
// quitting, which never blocks the GUI thread.
#include "CalibrationPanelView.h"
#include "HumAccess.h"
#include "SwitchScanner.h"
#include "WelcomePanelView.h"
#include "WizardTestSupport.h"
#include "WrappedLabel.h"

#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

TEST_F(WizardTest, TheWindowStartsAtLeast480By300CentredWithTheTitle) {
    launch();
    EXPECT_GE(window()->width(), 480);
    EXPECT_GE(window()->height(), 300);
    // As wide as the widest page needs, at its narrowest; landscape where the screen has room.
    const QSize room = ContainerView::roomForEveryPage();
    EXPECT_GE(window()->width(), room.width());
    EXPECT_GT(window()->width(), window()->height());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(window()->geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(window()->geometry().center().y() - screen.center().y()), 40); // title bar, if any
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Quorvellane Setup Wizard"));
    EXPECT_FALSE(window()->windowIcon().isNull());
}

TEST_F(WizardTest, TheFrameIsSavedUnderMainWindowAndRestored) {
    launch();
    // A size the screen has room for (a larger one is fitted to the screen when restored).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window()->resize(std::min(window()->width() + 40, screen.width() - 60),
                     std::min(window()->height() + 30, screen.height() - 60));
    const QSize size = window()->size();
    shutDown();
    EXPECT_FALSE(QSettings().value(QStringLiteral("Main Window")).toByteArray().isEmpty());
    delegate.reset();
    launch();
    EXPECT_EQ(window()->size(), size);
}

TEST_F(WizardTest, QuittingOnAnOrdinaryPageDisconnectsAtOnceAndSaysFarewellLast) {
    launch();
    connectDevice();
    c().nextButtonPressed();
    log.clear();
    delegate->applicationShouldTerminate();
    EXPECT_FALSE(window()->isVisible()); // hidden at once
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }));
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
    EXPECT_FALSE(q().hasSerialPort());
    delegate->applicationWillTerminate();
    const std::vector<std::string> expected = {"I'm being told to go now.", "Quitting program!",
                                               "Setting polling state from none to none", "Farewell"};
    EXPECT_EQ(log.lines(), expected);
    // A second request changes nothing.
    delegate->applicationShouldTerminate();
    delegate->applicationWillTerminate();
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(WizardTest, QuittingDuringPollingStopsTheWorkerBeforeDisconnecting) {
    launch();
    connectDevice();
    forwardTo(wizardState::Calibration);
    page<CalibrationPanelView>()->clarityButton()->click();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().detectedClarity() > 0; }));
    log.clear();
    bool workerRanAtDisconnect = true;
    QObject::connect(delegate.get(), &AppDelegate::shutDownComplete, delegate.get(),
                     [&] { workerRanAtDisconnect = q().bgIsProcessing(); });
    bool stateChangedWhileWaiting = false;
    QObject::connect(&q(), &QuorvellaneSwitch::detectedClarityChanged, delegate.get(),
                     [&](double v) { stateChangedWhileWaiting |= v == 0.0; });
    delegate->applicationShouldTerminate();
    EXPECT_TRUE(log.contains("Setting polling state from clarity to none"));
    EXPECT_EQ(q().pollingState(), PollingState::none);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 10000));
    EXPECT_FALSE(workerRanAtDisconnect);
    EXPECT_TRUE(stateChangedWhileWaiting); // the worker's last post ran while the shell waited
    // The worker switched the stream off before the port closed.
    const auto frames = device->receivedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back()[2], 't');
    EXPECT_EQ(frames.back()[4], 0);
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
}

TEST_F(WizardTest, QuittingDuringAWriteWaitsForItAndStillPublishesItsResult) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->setAnswerDelay(std::chrono::milliseconds(150));
    c().saveButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::writing; }));
    log.clear();
    delegate->applicationShouldTerminate();
    EXPECT_FALSE(window()->isVisible());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000));
    EXPECT_GE(lineCount("Waiting for write to finish."), 2);
    EXPECT_EQ(device->writeCount(), 1); // the write ended before the port closed
    EXPECT_TRUE(q().justSaved());
    EXPECT_LT(lineIndex("Waiting for write to finish."), lineIndex("All done!"));
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
    // No alert shows while the program ends.
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

TEST_F(WizardTest, QuittingDuringTheConnectionAttemptWaitsForIt) {
    launch();
    device->setAnswerDelay(std::chrono::milliseconds(150));
    c().nextButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    c().cancelButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("No changes have been written to the device;\nany updates will "
                             "be lost.\n\nAre you sure you want to quit?"));
    EXPECT_EQ(box->buttonRole(WizardDriver::alertButton(box, QStringLiteral("Yes"))),
              QMessageBox::DestructiveRole);
    EXPECT_EQ(box->escapeButton(), WizardDriver::alertButton(box, QStringLiteral("No")));
    bool connectRanAtDisconnect = true;
    QObject::connect(delegate.get(), &AppDelegate::shutDownComplete, delegate.get(),
                     [&] { connectRanAtDisconnect = q().connectInProgress(); });
    WizardDriver::answer(box, QStringLiteral("Yes"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(log.contains("Waiting for connection attempt to finish."));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000));
    EXPECT_FALSE(connectRanAtDisconnect);
    EXPECT_TRUE(log.contains("Successful connection!"));
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
}

// Once the device stores what the pages show, Cancel ends the program without the warning that
// nothing was written; a change made after the write brings the warning back.
TEST_F(WizardTest, CancelAfterASuccessfulWriteAsksOnlyOnceSomethingChanged) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    c().saveButtonPressed();
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"));
    ASSERT_NE(question, nullptr);
    WizardDriver::answer(question, QStringLiteral("No"));
    ASSERT_EQ(device->writeCount(), 1);
    c().backButtonPressed(); // Cancel is on the row again

    bool terminateAsked = false;
    QObject::connect(&c(), &ContainerView::terminateRequested, &c(), [&] { terminateAsked = true; });
    q().setClarity(q().clarity() == QuorvellaneSwitch::maxClarity ? QuorvellaneSwitch::minClarity
                                                                  : QuorvellaneSwitch::maxClarity);
    c().cancelButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr) << "a change after the write is not on the device";
    WizardDriver::answer(box, QStringLiteral("No"));
    EXPECT_FALSE(terminateAsked);

    // Once the change is written too, there is nothing to lose again.
    c().saveButtonPressed();
    question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"));
    ASSERT_NE(question, nullptr);
    WizardDriver::answer(question, QStringLiteral("No"));
    ASSERT_EQ(device->writeCount(), 2);
    c().cancelButtonPressed();
    EXPECT_TRUE(terminateAsked);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000));
}

TEST_F(WizardTest, ClosingTheWindowGoesThroughTheSameShutDown) {
    launch();
    connectDevice();
    log.clear();
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }));
    EXPECT_EQ(lineIndex("I'm being told to go now."), 0);
    EXPECT_EQ(lineIndex("Quitting program!"), 1);
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
}

TEST_F(WizardTest, TheCloseButtonQuitsWithoutAQuestion) {
    launch();
    log.clear();
    c().button(ButtonOptions::Close)->click();
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }));
    EXPECT_EQ(lineIndex("Setting polling state from none to none"), 0); // the container's own line first
    EXPECT_GT(lineIndex("I'm being told to go now."), 0);
}

TEST_F(WizardTest, TheApplicationsQuitEndsTheLoopAfterTheShutDown) {
    launch();
    delegate->setQuitsApplication(true);
    connectDevice();
    log.clear();
    // The event loop the application runs; quit() asks the windows to close first.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(delegate->shutDownFinished());
    EXPECT_TRUE(log.contains("Farewell"));
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
}

TEST_F(WizardTest, ALoopThatEndsDuringTheShutDownStillFinishesItBeforeFarewell) {
    // Watches the end of the loop before the shell does (connected first, so it runs first).
    QObject watcher;
    bool finishedWhenLoopEnded = true;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watcher,
                     [&] { finishedWhenLoopEnded = delegate->shutDownFinished(); });
    launch();
    delegate->setQuitsApplication(true);
    connectDevice();
    forwardTo(wizardState::Summary);
    device->setAnswerDelay(std::chrono::milliseconds(150));
    c().saveButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::writing; }));
    log.clear();
    // The first quit starts the shut-down and hides the window; with nothing visible left, the
    // second one ends the loop while the write still runs.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(100, [] { QCoreApplication::quit(); });
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(finishedWhenLoopEnded);
    EXPECT_TRUE(delegate->shutDownFinished());
    EXPECT_EQ(device->writeCount(), 1); // the write ended before the port closed
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "Farewell");
    EXPECT_EQ(lineCount("Farewell"), 1);
    EXPECT_LT(lineIndex("All done!"), lineIndex("Farewell"));
}

// At the window's first width, and at a restored frame that was saved narrower (under another
// font, theme or language), in a window too short for the calibration page (a small screen), the
// page scrolls up and down only: the connected device named below the page list takes none of the
// page's width either.
TEST_F(WizardTest, AtTheFirstWidthOrARestoredNarrowerOneNoPageScrollsSideways) {
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored narrower frame" : "first size");
        if (restored) {
            shutDown();
            delegate.reset();
            QMainWindow narrow;
            narrow.resize(ContainerView::roomForEveryPage().width() - 60, 560);
            QSettings().setValue(QStringLiteral("Main Window"), narrow.saveGeometry());
        }
        launch();
        EXPECT_GE(window()->width(), ContainerView::roomForEveryPage().width());
        window()->resize(window()->width(), std::min(window()->height(), 560));
        connectDevice();
        q().setOutputMode(OutputMode::LongShort);
        q().setShortEnabled(true);
        q().setLongEnabled(true);
        q().setOutputPath(OutputPath::USBKeyboard);
        for (wizardState next :
             {wizardState::Mode, wizardState::Output, wizardState::Calibration, wizardState::Summary}) {
            c().nextButtonPressed();
            WizardDriver::spin(20);
            SCOPED_TRACE(qPrintable(WizardState::label(next)));
            EXPECT_EQ(c().pageScroll()->horizontalScrollBar()->maximum(), 0);
            if (next == wizardState::Calibration) {
                EXPECT_GT(c().pageScroll()->verticalScrollBar()->maximum(), 0) << "the window is tall enough";
            }
        }
    }
}

namespace {

// The wizard started as the command line's --hum-access (or --switch-access) says, finding its
// dongles in `directory`.
class HumStartTest : public WizardTest {
protected:
    void launchWith(const ScanStart& start, const std::string& directory) {
        delegate = std::make_unique<AppDelegate>();
        delegate->setFileChooser(&files);
        delegate->setQuitsApplication(false);
        delegate->setScanStart(start);
        q().setDiscoveryDirectory(directory, FakeQuorvellane::defaultPrefix());
        delegate->applicationDidFinishLaunching();
    }
    static ScanStart byHum(ScanMethod method) { return ScanStart{method, std::nullopt, true}; }
};

// Started with hum access the wizard connects at once, on the welcome page, so that it can hear
// the hums; with switches or without scanning it waits for Next as before.
TEST_F(HumStartTest, WithHumAccessTheWizardConnectsAtOnce) {
    const struct {
        const char* what;
        ScanStart start;
        bool humAccess;
    } cases[] = {
        {"--hum-access one", byHum(ScanMethod::oneSwitch), true},
        {"--hum-access two", byHum(ScanMethod::twoSwitches), true},
        {"--switch-access one", ScanStart{ScanMethod::oneSwitch, std::nullopt, false}, false},
        {"no scanning", ScanStart{}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        QSettings().clear();
        device->clearReceived();
        launchWith(row.start, device->directory());
        EXPECT_EQ(c().scanner().humDriven(), row.humAccess);
        EXPECT_EQ(c().humAccess().isOn(), row.humAccess);
        EXPECT_EQ(c().connection().attemptRunning(), row.humAccess) << "an attempt started at once";
        EXPECT_EQ(c().connection().keepsTrying(), row.humAccess);
        if (row.humAccess) {
            ASSERT_TRUE(waitUntilConnected());
            // The connect page's attempt: version and status, then the settings read.
            EXPECT_EQ(receivedTypeLetters().substr(0, 1), "v") << receivedTypeLetters();
        } else {
            WizardDriver::spin(200);
            EXPECT_EQ(device->receivedCount(), 0u);
            EXPECT_EQ(q().connectionState(), ConnectionStatus::idle);
        }
        EXPECT_EQ(c().currentState(), wizardState::Welcome);
        shutDown();
        delegate.reset();
    }
}

// With hum access on, a failed connect is tried again by itself on a page that does not show the
// connection (here the welcome page): a dongle that comes is connected without Next.
TEST_F(HumStartTest, WithHumAccessAFailedConnectIsTriedAgainOnEveryPage) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    launchWith(byHum(ScanMethod::oneSwitch), empty.path().toStdString());
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().waitingForDongle(); }));
    ASSERT_EQ(c().currentState(), wizardState::Welcome);
    log.clear();
    FakeQuorvellane plugged(empty.path().toStdString(), FakeQuorvellane::defaultPrefix() + "-late");
    plugged.start();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
    EXPECT_TRUE(log.contains("Trying to connect again by itself."));
    EXPECT_EQ(c().currentState(), wizardState::Welcome);
    shutDown(); // before the plugged-in device goes
}

// The welcome page says, while hum access is on, when it starts; it follows hum access going on
// and off while it is shown.
TEST_F(HumStartTest, TheWelcomePageSaysWhenHumAccessStarts) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "hum access" : "no hum access");
        QSettings().clear();
        launchWith(on ? byHum(ScanMethod::twoSwitches) : ScanStart{}, device->directory());
        auto* welcome = page<WelcomePanelView>();
        ASSERT_NE(welcome, nullptr);
        WrappedLabel* note = welcome->humAccessNote();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisible(), on);
        EXPECT_EQ(note->text(), WelcomePanelView::humAccessText());
        EXPECT_TRUE(note->text().contains(QStringLiteral("connected and in Configuration mode")));
        // The page's own texts stay as they are.
        EXPECT_EQ(welcome->findChild<QLabel*>(QStringLiteral("instructions"))->text(),
                  WelcomePanelView::instructionsText());
        c().scanner().setHumDriven(!on);
        EXPECT_EQ(note->isVisible(), !on);
        shutDown();
        delegate.reset();
    }
}

} // namespace
