// The failure paths of connecting and programming, and their alerts, shown one after another.
#include "ConnectPanelView.h"
#include "RunChecks.h"
#include "SerialPort.h"
#include "SpokenNotice.h"
#include "SummaryPanelView.h"
#include "WizardTestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

TEST_F(WizardTest, NoDongleRaisesConnectionFailedWithTheReason) {
    QTemporaryDir empty;
    delegate = std::make_unique<AppDelegate>();
    delegate->setQuitsApplication(false);
    q().setDiscoveryDirectory(empty.path().toStdString(), FakeQuorvellane::defaultPrefix());
    delegate->applicationDidFinishLaunching();
    c().nextButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Connection Failed"));
    ASSERT_NE(box, nullptr);
    const QString reason = QStringLiteral(
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.");
    EXPECT_EQ(box->informativeText(), reason);
    EXPECT_EQ(c().messageAlert().alertTitle(), QStringLiteral("Connection Failed"));
    EXPECT_EQ(c().messageAlert().alertMessage(), reason);
    EXPECT_TRUE(c().messageAlert().showingGenericAlert());
    EXPECT_TRUE(log.contains("Could not connect."));
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(c().currentState(), wizardState::Connect);
    // Behind the alert the page says the same failure in the same words, then what to do about it,
    // and offers to try again.
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Back | ButtonOptions::TryAgain | ButtonOptions::Close);
    EXPECT_EQ(page<ConnectPanelView>()->statusLabel()->text(),
              reason + QStringLiteral("\n\nNo dongle was found. Plug the Quorvellane's USB dongle into this "
                                      "computer. Then press \"Try again\".\n\nThis page connects by itself "
                                      "as soon as the dongle is there and ready."));
    EXPECT_TRUE(c().connection().waitingForDongle());
    WizardDriver::answer(box, QStringLiteral("OK"));
    EXPECT_FALSE(c().messageAlert().showingGenericAlert());
}

// Plugged in after the failure, the dongle is found with "Try again"; the page then goes on as after
// a first connect.
TEST_F(WizardTest, TryAgainConnectsOnceTheDongleIsThere) {
    QTemporaryDir empty;
    QMessageBox* box = failTheFirstConnect(empty);
    ASSERT_NE(box, nullptr);
    WizardDriver::answer(box, QStringLiteral("OK"));
    ASSERT_TRUE(c().currentButtons().contains(ButtonOptions::TryAgain));
    EXPECT_EQ(c().button(ButtonOptions::TryAgain)->objectName(), QStringLiteral("tryagainButton"));
    // A screen reader reads the reason with the button.
    EXPECT_EQ(c().button(ButtonOptions::TryAgain)->accessibleDescription(),
              page<ConnectPanelView>()->statusLabel()->text());

    q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix()); // plugged in
    log.clear();
    c().button(ButtonOptions::TryAgain)->click();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_TRUE(log.contains("Try again pressed"));
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next);
    EXPECT_EQ(page<ConnectPanelView>()->statusLabel()->text(),
              ConnectPanelView::statusText(ConnectionStatus::connected));
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

// Plugged in while "Connection Failed" is still up, the dongle is connected by itself all the same;
// the alert, now out of date, closes by itself, and the page's "connected" text is spoken once it
// has gone.
TEST_F(WizardTest, ADonglePluggedInWhileThePageWaitsConnectsByItself) {
    QTemporaryDir empty;
    QPointer<QMessageBox> box = failTheFirstConnect(empty);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(c().connection().waitingForDongle());
    EXPECT_FALSE(c().messageAlert().holdsBackAttempts());

    log.clear();
    FakeQuorvellane plugged(empty.path().toStdString(), FakeQuorvellane::defaultPrefix() + "-late");
    plugged.start();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_TRUE(log.contains("Trying to connect again by itself."));
    EXPECT_EQ(attemptsStarted, 2);
    EXPECT_FALSE(c().connection().waitingForDongle());
    EXPECT_TRUE(WizardDriver::waitFor([&] { return box.isNull(); })) << "the alert stayed up";
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_FALSE(c().messageAlert().showingGenericAlert());
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next);
    EXPECT_TRUE(WizardDriver::waitFor([&] {
        return c().spokenNotice().lastText().contains(ConnectPanelView::statusText(ConnectionStatus::connected));
    })) << c().spokenNotice().lastText().toStdString();
    shutDown(); // before the plugged-in device goes
}

// An alert the user reads first (here a programming run's failure) still holds the attempts of
// the wizard's own back until it is dismissed; then the dongle plugged in meanwhile is connected.
TEST_F(WizardTest, ADonglePluggedInWhileAnotherAlertIsUpWaitsForItsDismissal) {
    QTemporaryDir empty;
    ASSERT_TRUE(WizardDriver::answer(failTheFirstConnect(empty), QStringLiteral("OK")));
    ASSERT_TRUE(c().connection().waitingForDongle());
    c().saveFlow().programmingFailed(Problem{.kind = Problem::Kind::writeRefused, .code = "RC/SC"});
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(c().messageAlert().holdsBackAttempts());

    FakeQuorvellane plugged(empty.path().toStdString(), FakeQuorvellane::defaultPrefix() + "-late");
    plugged.start();
    WizardDriver::spin(300); // the watch has seen the node by now; the alert holds the attempt back
    EXPECT_EQ(plugged.receivedCount(), 0u);
    EXPECT_EQ(attemptsStarted, 1);

    WizardDriver::answer(box, QStringLiteral("OK"));
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(attemptsStarted, 2);
    shutDown(); // before the plugged-in device goes
}

// Once the program has begun to end, a dongle that appears starts no attempt: the port must stay
// closed while the program closes it.
TEST_F(WizardTest, ADongleThatAppearsWhileTheProgramEndsIsLeftAlone) {
    QTemporaryDir empty;
    QMessageBox* box = failTheFirstConnect(empty);
    ASSERT_NE(box, nullptr);
    WizardDriver::answer(box, QStringLiteral("OK"));
    ASSERT_TRUE(c().connection().waitingForDongle());

    c().shutDownStarted(); // what the shell does first when the program is told to end
    FakeQuorvellane plugged(empty.path().toStdString(), FakeQuorvellane::defaultPrefix() + "-late");
    plugged.start();
    WizardDriver::spin(300); // time for the watch to have seen it, had it still been on
    EXPECT_EQ(attemptsStarted, 1);
    EXPECT_EQ(plugged.receivedCount(), 0u);
    shutDown();
}

// A dongle that another program holds (a modem manager checks new nodes for a few seconds) is
// tried again every second; once it is free, the page connects without being asked.
TEST_F(WizardTest, ADongleInUseIsTriedAgainUntilItIsFree) {
    SerialPort holder(device->linkPath());
    holder.openPort(true, true);
    launch();
    c().nextButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Connection Failed"));
    ASSERT_NE(box, nullptr);
    WizardDriver::answer(box, QStringLiteral("OK"));
    EXPECT_EQ(q().connectProblem().kind, DeviceSession::ConnectProblem::Kind::busy);
    EXPECT_TRUE(page<ConnectPanelView>()->statusLabel()->text().contains(
        QStringLiteral("is in use by another program")));

    holder.closePort();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_GE(attemptsStarted, 2);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr) << "attempts of its own raise no alert";
}

// Once the settings were read, a new attempt from the connect page keeps what the user chose:
// nothing stored on the device is read over it.
TEST_F(WizardTest, TryAgainAfterTheSettingsWereReadKeepsTheUsersChoices) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    q().setClarity(q().clarity() == QuorvellaneSwitch::maxClarity ? QuorvellaneSwitch::minClarity
                                                                  : QuorvellaneSwitch::maxClarity);
    const QuorvellaneSettings chosen = q().settings();
    device->setFault(QuorvellaneMessageType::MessageTypeRelayConfig, FakeFault::ErrorFrame);
    c().saveButtonPressed();
    ASSERT_TRUE(dismissSaveFailure());
    while (c().currentState() != wizardState::Connect)
        c().backButtonPressed();
    // The write failed while the connection stood: the page says so in the words of the alert and
    // offers to try again.
    ASSERT_TRUE(c().currentButtons().contains(ButtonOptions::TryAgain));
    EXPECT_EQ(
        page<ConnectPanelView>()->statusLabel()->text(),
        QStringLiteral("Failed to write instruction to device.\n\nError code: RC/SC\n\nThe connection to "
                       "the Quorvellane failed or was lost. Check that it is switched on and that its "
                       "dongle is plugged in. Then press \"Try again\"."));

    device->clearFaults();
    device->clearReceived();
    c().button(ButtonOptions::TryAgain)->click();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(q().settings(), chosen);
    EXPECT_EQ(receivedTypeLetters(), "vvs");
}

// Pulled out on a page that does not talk to the device, the dongle is missed through the watch:
// the notice says so, and Save while it is away fails with the reason. Put back, it is connected
// again by itself and Save programs what the pages show.
TEST_F(WizardTest, ADonglePulledOutAndPutBackKeepsTheChoicesAndSaveWorks) {
    launch();
    connectDevice();
    forwardTo(wizardState::Mode);
    q().setOutputMode(q().outputMode() == QuorvellaneSwitch::OutputMode::Direct
                          ? QuorvellaneSwitch::OutputMode::LongShort
                          : QuorvellaneSwitch::OutputMode::Direct);
    const QuorvellaneSettings chosen = q().settings();
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    EXPECT_TRUE(c().notice()->isVisible());
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::unpluggedText());
    // A screen reader speaks a notification when it appears (a plain label would stay silent).
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(c().notice());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Notification);
    EXPECT_EQ(spoken->text(QAccessible::Name), ConnectionKeeper::unpluggedText());
    EXPECT_EQ(q().connectionState(), ConnectionStatus::disconnected);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);

    forwardTo(wizardState::Summary);
    EXPECT_TRUE(c().notice()->isVisible()) << "the notice stays while the dongle is away";
    c().saveButtonPressed();
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->informativeText().startsWith(QStringLiteral("Could not detect Quorvellane Dongle.")));
    WizardDriver::answer(failed, QStringLiteral("OK"));
    ASSERT_TRUE(WizardDriver::answer(
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")), QStringLiteral("No")));

    device->clearReceived();
    device->replug();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::reconnectedText());
    EXPECT_EQ(q().settings(), chosen);

    c().saveButtonPressed();
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")), nullptr);
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(device->writeCount(), 1);
    // The settings it holds are read first (quietly: the choices stay), then programmed.
    EXPECT_EQ(receivedTypeLetters(), "vvsxpdhkxpdyhkwxpdhk");
}

// The dongle's name, put in place anew, now leads to another node, and the watch hears only of the
// new entry (no removal): the open line is checked and found dead, and the wizard connects again
// through the name, with the choices kept.
TEST_F(WizardTest, ANameThatNowLeadsToAnotherNodeIsALostDongleConnectedAgain) {
    launch();
    connectDevice();
    forwardTo(wizardState::Mode);
    const QuorvellaneSettings chosen = q().settings();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    FakeQuorvellane replugged(elsewhere.path().toStdString(), "ttyACM-new");
    replugged.start();
    const std::string fresh = device->linkPath() + ".new";
    ASSERT_EQ(::symlink(replugged.slavePath().c_str(), fresh.c_str()), 0);
    ASSERT_EQ(::rename(fresh.c_str(), device->linkPath().c_str()), 0);

    // At the watch's event, at the latest at the slow rescan.
    ASSERT_TRUE(
        WizardDriver::waitFor([&] { return log.contains("The dongle is back; connected again."); }, 20000));
    EXPECT_TRUE(log.contains("The dongle's line is dead although its node is there."));
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::reconnectedText());
    EXPECT_EQ(q().connectionState(), ConnectionStatus::connected);
    EXPECT_EQ(q().settings(), chosen);
    std::string sent;
    for (const auto& frame : replugged.receivedFrames())
        sent += static_cast<char>(frame[2]);
    EXPECT_EQ(sent, "vvs");
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    shutDown(); // before the node it is connected to goes
}

// Pulled out at each of the seven steps of programming and put back, the dongle is connected
// again by itself; Save then sends the whole sequence again. The last complete sequence the device
// received carries the user's settings, and success is reported only once the device stored them.
TEST_F(WizardTest, UnpluggedAtEachStepOfProgrammingThenSaveAgainStoresTheChoices) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    q().setOutputPath(QuorvellaneSwitch::OutputPath::USBKeyboard); // all seven commands are sent
    q().setClarity(q().clarity() == QuorvellaneSwitch::maxClarity ? QuorvellaneSwitch::minClarity
                                                                  : QuorvellaneSwitch::maxClarity);
    const QuorvellaneSettings chosen = q().settings();
    const std::string sequence = "xpdyhkw";
    // Each run first reads the five settings the device holds; the programming steps follow.
    const std::string readFirst = "xpdhk";
    for (size_t step = 1; step <= sequence.size(); ++step) {
        SCOPED_TRACE(sequence.substr(step - 1, 1));
        device->clearReceived();
        device->unplugAfterFrames(readFirst.size() + step);
        c().saveButtonPressed();
        QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
        ASSERT_NE(failed, nullptr);
        EXPECT_FALSE(q().justSaved());
        WizardDriver::answer(failed, QStringLiteral("OK"));
        ASSERT_TRUE(
            WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")),
                                 QStringLiteral("No")));
        EXPECT_EQ(device->writeCount(), 0);
        ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
        device->replug();
        ASSERT_TRUE(
            WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    }
    device->clearReceived();
    c().saveButtonPressed();
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")), nullptr);
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(device->writeCount(), 1);
    EXPECT_EQ(receivedTypeLetters(), readFirst + sequence + "xpdhk") << "the read, the commands, then the read-back";
    EXPECT_FLOAT_EQ(device->storedSettings().apThreshold, chosen.clarity);
    EXPECT_EQ(device->storedSettings().output, 0) << "USB";
    EXPECT_EQ(q().settings(), chosen);
}

// A device whose link was down leaves the port open; "Try again" starts from a closed port, so the
// second attempt asks the device again instead of stopping at "already connected".
TEST_F(WizardTest, TryAgainAfterTheLinkWasDownAsksTheDeviceAgain) {
    device->setLinkDown(true);
    launch();
    c().nextButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Connection Failed"));
    ASSERT_NE(box, nullptr);
    WizardDriver::answer(box, QStringLiteral("OK"));
    EXPECT_TRUE(q().hasSerialPort());
    EXPECT_EQ(
        page<ConnectPanelView>()->statusLabel()->text(),
        QStringLiteral("Please ensure that your Quorvellane is turned on and in configuration mode.\n\nThe "
                       "dongle answered, but the Quorvellane did not. Switch it on and put it in "
                       "configuration mode. Then press \"Try again\".\n\nThis page connects by itself as "
                       "soon as the dongle is there and ready."));

    device->setLinkDown(false); // switched on
    QTest::keyClick(c().button(ButtonOptions::TryAgain), Qt::Key_Space);
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_FALSE(log.contains("Attempting re-connection"));
    EXPECT_EQ(q().connectProblem().kind, DeviceSession::ConnectProblem::Kind::none);
}

TEST_F(WizardTest, AFailureWithoutAReasonShowsTheFallbackOfItsPath) {
    launch();
    c().connection().connectionAttemptEnded(false, std::nullopt);
    EXPECT_EQ(c().messageAlert().alertMessage(), QStringLiteral("(Unknown Error)"));
    c().saveFlow().programmingFailed(std::nullopt);
    EXPECT_EQ(c().messageAlert().alertTitle(), QStringLiteral("Save Failed"));
    EXPECT_EQ(c().messageAlert().alertMessage(),
              QStringLiteral("(Unknwon Error)\n\nCheck that the Quorvellane is switched on, in "
                             "configuration mode and close to its dongle, then press Save again."));
    // Both alerts were raised; the second waits until the first is dismissed.
    QMessageBox* first = WizardDriver::alert(c());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->informativeText(), QStringLiteral("(Unknown Error)"));
    EXPECT_EQ(c().alerts().pendingCount(), 1);
    WizardDriver::answer(first, QStringLiteral("OK"));
    QMessageBox* second = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->informativeText().startsWith(QStringLiteral("(Unknwon Error)")));
}

TEST_F(WizardTest, ASuccessfulConnectionRaisesNoAlert) {
    launch();
    connectDevice();
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_FALSE(log.contains("Could not connect."));
    EXPECT_FALSE(log.contains("Connected, with warnings."));
}

TEST_F(WizardTest, SaveFailedComesFirstThenTheFileQuestionWithTheFailureText) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->setFault(QuorvellaneMessageType::MessageTypeRelayConfig, FakeFault::ErrorFrame);
    c().saveButtonPressed();
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->informativeText(),
              QStringLiteral(
                  "Failed to write instruction to device.\n\nError code: RC/SC\n\nCheck that the "
                  "Quorvellane is switched on, in configuration mode and close to its dongle, then press "
                  "Save again."));
    EXPECT_EQ(c().alerts().pendingCount(), 1); // the file question waits behind it
    EXPECT_FALSE(q().justSaved());
    EXPECT_TRUE(log.contains("Save done. Fail."));
    EXPECT_TRUE(log.contains("Could not save."));
    EXPECT_LT(lineIndex("dispatching background save"), lineIndex("Starting save"));
    WizardDriver::answer(failed, QStringLiteral("OK"));
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->informativeText(),
              QStringLiteral(
                  "There was an error writing your configuration to the device.\n\nYour configuration can "
                  "be saved to disk in order to try again.\n\nWould you like to save these settings to a "
                  "file?"));
    // The failed run can be retried from the same page.
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Save);
    const QString path = fileDir.filePath(QStringLiteral("retry.xml"));
    files.answerWith(path);
    WizardDriver::answer(question, QStringLiteral("Yes"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(WizardTest, AfterSuccessTheOnlyAlertIsTheFileQuestion) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    log.clear();
    c().saveClicked();
    EXPECT_TRUE(log.contains("Save pressed"));
    EXPECT_TRUE(c().saveFlow().showingSaveAlert());
    WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")),
                         QStringLiteral("Yes"));
    EXPECT_FALSE(c().saveFlow().showingSaveAlert());
    QMessageBox* question =
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(c().alerts().pendingCount(), 0);
    EXPECT_TRUE(c().saveFlow().showingXMLSaveAlert());
    EXPECT_EQ(question->informativeText(), c().saveFlow().xmlSaveBody());
    EXPECT_TRUE(log.contains("Save done. pass."));
    EXPECT_TRUE(log.contains("All done!"));
    EXPECT_TRUE(log.contains("background save dispatched"));
    // Cancelling the save dialog writes nothing and shows nothing.
    files.answerWith(std::nullopt);
    WizardDriver::answer(question, QStringLiteral("Yes"));
    EXPECT_EQ(files.saveQuestions, 1);
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_TRUE(QDir(fileDir.path()).isEmpty());
    EXPECT_FALSE(c().saveFlow().showingXMLSaveAlert());
}

TEST_F(WizardTest, NoToTheSaveQuestionProgramsNothing) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->clearReceived();
    c().saveClicked();
    WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")),
                         QStringLiteral("No"));
    WizardDriver::spin(100);
    EXPECT_EQ(device->receivedCount(), 0u);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

TEST_F(WizardTest, ASettingsFileThatCannotBeWrittenIsReported) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    files.answerWith(fileDir.filePath(QStringLiteral("no/such/folder/settings.xml")));
    c().saveXMLButtonPressed();
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Could Not Write File"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("no/such/folder/settings.xml")));
    // The alert says why: the folder the file was to go into is not there.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("\n\nNo such folder.\n\n")))
        << box->informativeText().toStdString();
}

TEST_F(WizardTest, ASecondSavePressWhileARunStartsNeitherAsksNorProgramsAgain) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->clearReceived();
    device->setAnswerDelay(std::chrono::milliseconds(50));
    log.clear();
    c().saveButtonPressed();
    // The run's first step has not reached the GUI thread yet, so the row still offers Save.
    ASSERT_FALSE(c().button(ButtonOptions::Save)->isHidden());
    c().button(ButtonOptions::Save)->click();
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    EXPECT_EQ(lineCount("Save pressed"), 0);
    c().saveButtonPressed(); // e.g. a "Yes" given to a question asked in that moment
    // Once the write runs, the row holds Cancel alone.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::writing; }));
    for (ButtonOptions member : ButtonOptions::rowOrder())
        EXPECT_EQ(c().button(member)->isHidden(), member != ButtonOptions::Cancel)
            << ButtonOptions::label(member).toStdString();
    QMessageBox* question =
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(q().justSaved());
    WizardDriver::answer(question, QStringLiteral("No"));
    WizardDriver::spin(200);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr); // no second question
    EXPECT_EQ(lineCount("dispatching background save"), 1);
    EXPECT_EQ(lineCount("Starting save"), 1);
    EXPECT_EQ(device->writeCount(), 1);
    const std::vector<uint8_t> types = commandTypesOf(*device);
    // One run: one store command, and 'x' read before, once as a command and once read back.
    EXPECT_EQ(std::count(types.begin(), types.end(), 'w'), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), 'x'), 3);
}

// After a failed run Save is offered again: the dongle is found and opened again (the settings
// shown are kept, nothing is read over them) and the whole programming sequence is sent; success is
// reported once the device stored it. While the device still refuses, the run fails as before.
TEST_F(WizardTest, SaveAgainAfterAFailedRunReconnectsAndProgramsTheSettingsShown) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->setFault(QuorvellaneMessageType::MessageTypeRelayConfig, FakeFault::ErrorFrame);
    c().saveButtonPressed();
    ASSERT_TRUE(dismissSaveFailure());
    EXPECT_EQ(q().connectionState(), ConnectionStatus::error);
    ASSERT_EQ(c().currentButtons(), ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Save);

    // Still refused: the same failure, after connecting again.
    device->clearReceived();
    c().button(ButtonOptions::Save)->click();
    ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")),
                                     QStringLiteral("Yes")));
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(
        failed->informativeText().startsWith(QStringLiteral("Failed to write instruction to device.")));
    EXPECT_TRUE(log.contains("Connected again."));
    EXPECT_FALSE(q().justSaved());
    WizardDriver::answer(failed, QStringLiteral("OK"));
    ASSERT_TRUE(WizardDriver::answer(
        WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")), QStringLiteral("No")));

    // The device answers again: Save programs it.
    const QuorvellaneSettings shown = q().settings();
    device->clearFaults();
    device->clearReceived();
    c().button(ButtonOptions::Save)->click();
    ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")),
                                     QStringLiteral("Yes")));
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->informativeText().startsWith(QStringLiteral("Congratulations!")));
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(device->writeCount(), 1);
    EXPECT_EQ(q().settings(), shown);
    // The probe, version and status, then the read of what the device holds (which leaves the
    // settings shown as they are) and the whole write; each setting was read back after it.
    EXPECT_EQ(receivedTypeLetters(), "vvsxpdhkxpdyhkwxpdhk");
}

TEST_F(WizardTest, AlertTextsAreShownAsWrittenEvenWhenTheyLookLikeMarkup) {
    launch();
    const QString node = QStringLiteral("<b>/tmp/ttyACM-x</b> &amp; co\n<i>second line</i>");
    c().connection().connectionAttemptEnded(
        false,
        Problem{.kind = Problem::Kind::notSerialDevice, .path = node.toStdString(), .example = "<i>x</i>"});
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Connection Failed"));
    ASSERT_NE(box, nullptr);
    auto* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(),
              node + QStringLiteral(
                         " is not a serial device. Name the dongle's node instead, for example <i>x</i>."));
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
}
