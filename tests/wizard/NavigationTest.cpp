// Back and Next, the page list and button row as drawn, and the one connection attempt.
#include "ConnectPanelView.h"
#include "ModePanelView.h"
#include "PagePalette.h"
#include "WizardTestSupport.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The labels of the row's buttons that are shown, in row order.
QString shownButtons(ContainerView& c) {
    // Asks each button whether it was hidden itself, so the result does not depend on the window
    // around it being on screen. The check is on both membership and order: "Cancel, Back" means
    // those two, in that order, and a row with no button gives an empty string.
    QStringList shown;
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (!c.button(member)->isHidden())
            shown << c.button(member)->text();
    return shown.join(QStringLiteral(", "));
}

// Counts frames of at least four bytes whose third byte is 'v'; the length test comes first so
// that frame[2] is never read past the end. The tests compare running totals, so a count that
// stays at 2 shows that no further query was sent.
int versionQueries(const FakeQuorvellane& device) {
    int count = 0;
    for (const auto& frame : device.receivedFrames())
        if (frame.size() >= 4 && frame[2] == 'v')
            ++count;
    return count;
}

} // namespace

TEST_F(WizardTest, StartsOnTheWelcomePageWithTheVersionAndTheButtonsOfTheTable) {
    launch();
    EXPECT_EQ(c().currentState(), wizardState::Welcome);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Next, Close"));
    auto* version = c().findChild<QLabel*>(QStringLiteral("version"));
    // The label is found by its object name, so a renamed object stops the test here instead of
    // crashing on the next line.
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version 1.1M"));
    for (wizardState s : WizardPages::states())
        EXPECT_EQ(c().pageLabel(s)->text(), WizardState::label(s));
}

TEST_F(WizardTest, ThePageListHighlightsTheCurrentPageOnly) {
    launch();
    connectDevice();
    for (wizardState current : {wizardState::Connect, wizardState::Mode, wizardState::Output}) {
        // The pages are listed in wizard order, because each step goes on from the page the step
        // before reached.
        forwardTo(current);
        // The desktop's highlight colours mark the current page, its window colours the others.
        const QPalette desktop = QApplication::palette();
        for (wizardState s : WizardPages::states()) {
            const QPalette pal = c().pageLabel(s)->palette();
            if (s == current) {
                EXPECT_EQ(pal.color(QPalette::WindowText), desktop.color(QPalette::HighlightedText));
                // The highlight's hue, as dark as its text needs.
                EXPECT_NEAR(pal.color(QPalette::Window).hue(), desktop.color(QPalette::Highlight).hue(), 3);
                EXPECT_GE(PagePalette::contrast(pal.color(QPalette::Window), pal.color(QPalette::WindowText)),
                          PagePalette::textContrast);
                EXPECT_EQ(c().pageLabel(s)->accessibleDescription(), QStringLiteral("current page"));
            } else {
                EXPECT_EQ(pal.color(QPalette::WindowText), desktop.color(QPalette::WindowText));
                EXPECT_EQ(pal.color(QPalette::Window), desktop.color(QPalette::Window));
                // A null and an empty QString compare equal, so a description that was never set
                // and one that was cleared both pass.
                EXPECT_EQ(c().pageLabel(s)->accessibleDescription(), QString());
            }
        }
    }
}

TEST_F(WizardTest, NextAndBackWalkThePagesInOrderAndEachClearsJustSaved) {
    launch();
    connectDevice();
    // connectDevice() leaves the wizard on the Connect page, which is order[0]; the forward loop
    // therefore expects order[1] to order[4], and the backward loop order[3] down to order[0].
    const wizardState order[] = {wizardState::Connect, wizardState::Mode, wizardState::Output,
                                 wizardState::Calibration, wizardState::Summary};
    for (int i = 1; i < 5; ++i) {
        // Set again before every press, so that each press has to clear the flag itself. Set once,
        // it would prove only the first press.
        q().setJustSaved(true);
        c().nextButtonPressed();
        EXPECT_EQ(c().currentState(), order[i]);
        EXPECT_FALSE(q().justSaved()) << "Next to page " << i;
    }
    // Next on the last page stays there, writes its line and still clears justSaved.
    q().setJustSaved(true);
    c().nextButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Summary);
    EXPECT_TRUE(log.contains("That's weird."));
    EXPECT_FALSE(q().justSaved());
    for (int i = 3; i >= 0; --i) {
        q().setJustSaved(true);
        c().backButtonPressed();
        EXPECT_EQ(c().currentState(), order[i]);
        EXPECT_FALSE(q().justSaved());
    }
    // This press moves from Connect to Welcome and must not write the line for the first page.
    // Only the next press, made on Welcome itself, may write it, so the check that the line is
    // absent has to stand between the two.
    c().backButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Welcome);
    EXPECT_FALSE(log.contains(".driew s'tahT"));
    q().setJustSaved(true);
    c().backButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Welcome);
    EXPECT_TRUE(log.contains(".driew s'tahT"));
    EXPECT_FALSE(q().justSaved());
    // Going back never disconnects.
    EXPECT_EQ(q().connectionState(), ConnectionStatus::connected);
}

TEST_F(WizardTest, LeavingTheWelcomePageStartsOneConnectionAttemptOnlyFromIdle) {
    launch();
    c().nextButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Connect); // the page shows at once
    // Checked without letting events run, so the attempt has to be counted within the button press
    // itself.
    EXPECT_EQ(attemptsStarted, 1);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
    // Waited for apart from the state: a state that reads connected does not say that the attempt
    // has finished, and the steps below need both.
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    EXPECT_EQ(versionQueries(*device), 2); // discovery's probe, then connect's own query
    c().backButtonPressed();
    c().nextButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Connect);
    // Gives an attempt started by mistake time to reach the device before the totals are compared.
    WizardDriver::spin(100);
    EXPECT_EQ(attemptsStarted, 1);
    EXPECT_EQ(versionQueries(*device), 2);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Next"));
}

TEST_F(WizardTest, BackAndNextWhileTheAttemptStillRunsStartNoSecondOne) {
    launch();
    c().nextButtonPressed();
    // Discovery is still probing: the state reads idle, and the page offers Back.
    ASSERT_EQ(q().connectionState(), ConnectionStatus::idle);
    // Together with the idle state above, this pins down the case under test: the state alone
    // would allow a new attempt, so only the running one can hold it back.
    ASSERT_TRUE(c().connection().attemptRunning());
    c().backButtonPressed();
    c().nextButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Connect);
    EXPECT_EQ(attemptsStarted, 1);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    WizardDriver::spin(100);
    // The same total as for a single undisturbed attempt: one probe and one query from connect.
    EXPECT_EQ(versionQueries(*device), 2);
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

TEST_F(WizardTest, NoAttemptWhenTheStateIsNotIdle) {
    launch();
    // Sets the state directly, with no attempt behind it, so the device must not have received a
    // single frame by the end.
    q().setConnectionState(ConnectionStatus::error);
    c().nextButtonPressed();
    EXPECT_EQ(c().currentState(), wizardState::Connect);
    WizardDriver::spin(100);
    EXPECT_EQ(attemptsStarted, 0);
    EXPECT_EQ(device->receivedCount(), 0u);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Back, Try again, Close"));
}

TEST_F(WizardTest, TheRowFollowsTheSwitchAndAbsentButtonsAreNotDrawn) {
    launch();
    // The slow answer keeps the state at connecting long enough for the row to be looked at and
    // the question to be answered.
    device->setAnswerDelay(std::chrono::milliseconds(150));
    c().nextButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel"));
    // Cancel then No leaves everything as it was.
    c().button(ButtonOptions::Cancel)->click();
    // The click has to return while the box is still open, since the box is found and answered by
    // the lines after it.
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Close Program?"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(WizardDriver::answer(box, QStringLiteral("No")));
    // Ends the slow answers, so that the connection that went on behind the box can complete
    // quickly.
    device->setAnswerDelay(std::chrono::nanoseconds(0));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
    EXPECT_FALSE(delegate->isShuttingDown());
    EXPECT_EQ(c().currentState(), wizardState::Connect);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Next"));

    c().nextButtonPressed();
    q().setOutputMode(OutputMode::LongShort);
    // With both hums off in this mode there is nothing to go on with, so Next goes; one hum is
    // enough to bring it back. No events run between a setter and its check, so the row has to
    // follow the switch at once.
    q().setShortEnabled(false);
    q().setLongEnabled(false);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back"));
    q().setShortEnabled(true);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Next"));
    forwardTo(wizardState::Calibration);
    q().setPollingState(PollingState::clarity);
    // While a poll runs no button is offered at all, not even Cancel.
    EXPECT_EQ(shownButtons(c()), QString());
    q().setPollingState(PollingState::none);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Next"));
    c().nextButtonPressed();
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Save"));
    q().setJustSaved(true);
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Back, Close"));
    // Leaving the page clears justSaved, so the summary offers Save again on return instead of
    // Close.
    c().backButtonPressed();
    c().nextButtonPressed();
    EXPECT_EQ(shownButtons(c()), QStringLiteral("Cancel, Back, Save"));
}

TEST_F(WizardTest, APageStartsAfreshEachTimeItComesIntoView) {
    launch();
    connectDevice();
    // A QPointer turns null when its widget is destroyed, which is what the last checks read; a
    // plain pointer could not tell.
    QPointer<QWidget> first = c().currentPanel()->widget();
    c().nextButtonPressed();
    c().backButtonPressed();
    EXPECT_NE(c().currentPanel()->widget(), first.data());
    // Deferred deletions wait for an event loop to handle them, and the test is not inside one, so
    // they are delivered by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the old page is gone, not kept hidden
    EXPECT_FALSE(page<ConnectPanelView>()->showingAlert());
}
