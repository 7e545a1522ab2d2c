// Several dongles on one computer, and a dongle that comes back as another device: the user
// chooses, and no device receives the choices made for another one without the user's word.
#include "ConnectPanelView.h"
#include "NoticeLabel.h"
#include "WizardTestSupport.h"

#include <QListWidget>
#include <QPushButton>

namespace {

QStringList rowsOf(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

int rowOf(const QListWidget* list, const std::string& path) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QString::fromStdString(path) + QLatin1Char('\n')))
            return i;
    return -1;
}

} // namespace

class DongleChoice : public WizardTest {
protected:
    // Launches with a second dongle beside the fixture's, presses Next and waits for the list.
    void launchWithTwoDongles() {
        second = std::make_unique<FakeQuorvellane>(device->directory(),
                                                   FakeQuorvellane::defaultPrefix() + "-fake1");
        second->setVersionText("Quorvellane 1.1 second");
        second->start();
        launch();
        c().nextButtonPressed();
        ASSERT_TRUE(WizardDriver::waitFor([&] {
            return !c().connection().attemptRunning() &&
                   q().connectProblem().kind == DeviceSession::ConnectProblem::Kind::severalDongles;
        }));
        list = page<ConnectPanelView>()->dongleList();
        ASSERT_NE(list, nullptr);
    }

    std::unique_ptr<FakeQuorvellane> second;
    QListWidget* list = nullptr;
};

// The list names each dongle with its version text; nothing is chosen for the user, and no alert
// stands in the way. Arrow keys and Enter on the list connect the one picked, and only that device
// is asked for its settings.
TEST_F(DongleChoice, TheDonglesAreListedAndTheOnePickedByKeyboardIsConnected) {
    launchWithTwoDongles();
    WizardDriver::spin(50);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr) << "the list replaces the warning";
    EXPECT_EQ(q().connectionState(), ConnectionStatus::error);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2) << rowsOf(list).join(QLatin1Char('|')).toStdString();
    const int firstRow = rowOf(list, device->linkPath());
    const int secondRow = rowOf(list, second->linkPath());
    ASSERT_GE(firstRow, 0) << rowsOf(list).join(QLatin1Char('|')).toStdString();
    ASSERT_GE(secondRow, 0) << rowsOf(list).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(list->item(secondRow)->text().contains(QStringLiteral("Quorvellane 1.1 second")));
    EXPECT_TRUE(list->item(firstRow)->text().contains(QString::fromStdString(device->versionText())));
    EXPECT_EQ(c().currentButtons(), ButtonOptions::Back | ButtonOptions::TryAgain | ButtonOptions::Close);
    EXPECT_EQ(c().button(ButtonOptions::TryAgain)->text(), QStringLiteral("Connect"));
    EXPECT_EQ(page<ConnectPanelView>()->statusLabel()->text(),
              ConnectPanelView::problemText({DeviceSession::ConnectProblem::Kind::severalDongles}));

    device->clearReceived();
    second->clearReceived();
    EXPECT_EQ(QApplication::focusWidget(), list) << "the keyboard starts on the list";
    list->setCurrentRow(firstRow);
    QTest::keyClick(list, secondRow > firstRow ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), secondRow);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(q().connectedPath(), second->linkPath());
    EXPECT_EQ(c().button(ButtonOptions::TryAgain)->text(), QStringLiteral("Try again"));
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
    const std::string secondHeard = [&] {
        std::string letters;
        for (const auto& frame : second->receivedFrames())
            letters += static_cast<char>(frame[2]);
        return letters;
    }();
    EXPECT_EQ(secondHeard.substr(0, 3), "vvs") << secondHeard;
    EXPECT_GT(secondHeard.size(), 3u) << "the chosen device's settings are read";
    EXPECT_EQ(receivedTypeLetters(), "v") << "the other one is only probed";
}

// The choice holds for the session: pulled out and put back while the other dongle is still
// there, the chosen one is connected again without asking.
TEST_F(DongleChoice, TheChoiceIsKeptForTheReconnect) {
    launchWithTwoDongles();
    list->setCurrentRow(rowOf(list, second->linkPath()));
    c().button(ButtonOptions::TryAgain)->click();
    ASSERT_TRUE(waitUntilConnected());
    ASSERT_EQ(q().connectedPath(), second->linkPath());
    forwardTo(wizardState::Mode);

    second->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    second->replug();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(q().connectedPath(), second->linkPath());
    EXPECT_EQ(c().notice()->text(), ConnectionKeeper::reconnectedText());
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

// A device that comes back with another version text at the node is another device: the user is
// asked, and each answer does what it says.
TEST_F(WizardTest, AnotherDeviceAtTheNodeIsAskedAbout) {
    struct Case {
        const char* answer;
        bool settingsRead;
    };
    for (const Case& row : {Case{"Keep My Choices", false}, Case{"Read Its Settings", true}}) {
        SCOPED_TRACE(row.answer);
        device = std::make_unique<FakeQuorvellane>();
        device->start();
        launch();
        connectDevice();
        forwardTo(wizardState::Mode);
        const OutputMode chosenMode =
            q().outputMode() == OutputMode::Direct ? OutputMode::LongShort : OutputMode::Direct;
        q().setOutputMode(chosenMode);
        const QuorvellaneSettings chosen = q().settings();

        device->unplug();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
        device->setVersionText("Quorvellane 2.0");
        device->clearReceived();
        device->replug();
        QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Another Quorvellane"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->informativeText().contains(QString::fromStdString(device->linkPath())));
        EXPECT_EQ(c().notice()->text(), ConnectionKeeper::otherDeviceText());
        EXPECT_TRUE(q().connectedToOtherDevice());
        EXPECT_EQ(q().settings(), chosen) << "nothing changes before the answer";
        ASSERT_TRUE(WizardDriver::answer(question, QString::fromLatin1(row.answer)));
        ASSERT_TRUE(waitUntilConnected());
        EXPECT_FALSE(q().connectedToOtherDevice());
        if (row.settingsRead) {
            EXPECT_GT(receivedTypeLetters().size(), 6u) << receivedTypeLetters();
            EXPECT_NE(q().outputMode(), chosenMode) << "the device's own mode is shown";
        } else {
            EXPECT_EQ(receivedTypeLetters(), "vvs");
            EXPECT_EQ(q().settings(), chosen);
        }
        EXPECT_EQ(device->writeCount(), 0);
        shutDown();
        delegate.reset();
    }
}

// Save pressed as another device comes in (the wizard may be connecting to it by itself at that
// moment) programs nothing until the user has answered.
TEST_F(WizardTest, SaveNeverProgramsAnotherDeviceWithoutAsking) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    device->setVersionText("Quorvellane 2.0");
    device->replug();
    c().saveButtonPressed();
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Another Quorvellane"));
    ASSERT_NE(question, nullptr);
    WizardDriver::spin(100);
    EXPECT_EQ(device->writeCount(), 0);
    EXPECT_EQ(c().alerts().pendingCount(), 0) << "asked once";
    ASSERT_TRUE(WizardDriver::answer(question, QStringLiteral("Keep My Choices")));
    c().saveButtonPressed();
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")), nullptr);
    EXPECT_EQ(device->writeCount(), 1);
}

// Below the page list the user finds the connected device (its version text) and its node; it
// goes while the dongle is away and comes back with it.
TEST_F(WizardTest, TheConnectedDeviceIsNamedBelowThePageList) {
    device->setVersionText("Quorvellane 1.1 (Anna)");
    launch();
    EXPECT_FALSE(c().deviceInfo()->isVisible());
    connectDevice();
    ASSERT_TRUE(c().deviceInfo()->isVisible());
    EXPECT_TRUE(c().deviceInfo()->text().startsWith(QStringLiteral("Quorvellane 1.1 (Anna)\n")));
    EXPECT_TRUE(c().deviceInfo()->accessibleName().contains(QString::fromStdString(device->linkPath())));
    EXPECT_EQ(c().deviceInfo()->toolTip(),
              QStringLiteral("Quorvellane 1.1 (Anna)\n") + QString::fromStdString(device->linkPath()));
    // A long node name is cut to the list's width: the page list is no wider than its page names.
    EXPECT_LE(c().deviceInfo()->width(), c().pageLabel(wizardState::Calibration)->width());
    EXPECT_LE(c().deviceInfo()->fontMetrics().horizontalAdvance(
                  c().deviceInfo()->text().section(QLatin1Char('\n'), -1)),
              c().deviceInfo()->width());
    forwardTo(wizardState::Mode);
    device->unplug();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return c().connection().dongleIsLost(); }));
    EXPECT_FALSE(c().deviceInfo()->isVisible());
    device->replug();
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_TRUE(c().deviceInfo()->isVisible());
}
