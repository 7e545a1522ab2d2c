#pragma once

#include "AppDelegate.h"
#include "CalibrationPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "FakeFileChooser.h"
#include "FakeQuorvellane.h"
#include "LogCapture.h"
#include "MessageAlert.h"
#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"
#include "WizardDriver.h"
#include "WizardPages.h"

#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using ConnectionStatus = QuorvellaneSwitch::ConnectionStatus;
using PollingState = QuorvellaneSwitch::PollingState;
using OutputPath = QuorvellaneSwitch::OutputPath;
using OutputMode = QuorvellaneSwitch::OutputMode;
using OutputKey = QuorvellaneSwitch::OutputKey;

// A wizard on the offscreen platform, with its shell, against a simulated device that discovery
// finds in a folder of its own. Diagnostic lines are captured; the window's saved frame goes to a
// settings store of the test's own.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        device = std::make_unique<FakeQuorvellane>();
        device->setClarity(0.6f);
        device->start();
    }

    void TearDown() override {
        if (delegate && !delegate->shutDownFinished()) {
            delegate->applicationShouldTerminate();
            WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000);
        }
        delegate.reset();
        device.reset();
    }

    // Creates the shell and shows the window on the welcome page.
    void launch() {
        delegate = std::make_unique<AppDelegate>();
        delegate->setFileChooser(&files);
        delegate->setQuitsApplication(false);
        q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());
        delegate->applicationDidFinishLaunching();
        QObject::connect(&c().connection(), &ConnectionKeeper::attemptStarted, &c(),
                         [this] { ++attemptsStarted; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
        delegate->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
    }

    // Launches the wizard with discovery in an empty folder and presses Next: the connect fails;
    // returns the "Connection Failed" alert (null when it never came).
    QMessageBox* failTheFirstConnect(const QTemporaryDir& empty) {
        launch();
        q().setDiscoveryDirectory(empty.path().toStdString(), FakeQuorvellane::defaultPrefix());
        c().nextButtonPressed();
        return WizardDriver::waitForAlert(c(), QStringLiteral("Connection Failed"));
    }

    QuorvellaneSwitch& q() { return delegate->quorvellane(); }
    ContainerView& c() { return *delegate->container(); }
    QMainWindow* window() { return delegate->window(); }

    template <typename Page> Page* page() { return dynamic_cast<Page*>(c().currentPanel()); }

    // Next from the welcome page, then waits for the connection to stand.
    void connectDevice() {
        c().nextButtonPressed();
        ASSERT_TRUE(
            WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); }));
    }

    // Waits until a connection attempt (Try again, or one of the wizard's own) has connected.
    bool waitUntilConnected() {
        return WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connected; }) &&
               WizardDriver::waitFor([&] { return !c().connection().attemptRunning(); });
    }

    // Answers "Save Failed" with OK and the file question that follows with No.
    bool dismissSaveFailure() {
        return WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed")),
                                    QStringLiteral("OK")) &&
               WizardDriver::answer(
                   WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?")),
                   QStringLiteral("No"));
    }

    // Moves on with Next until the page is `target`.
    void forwardTo(wizardState target) {
        while (c().currentState() != target)
            c().nextButtonPressed();
    }

    void shutDown() {
        delegate->applicationShouldTerminate();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate->shutDownFinished(); }, 15000));
    }

    // The frames the device received with these message types, in order.
    std::vector<uint8_t> receivedTypes() const {
        std::vector<uint8_t> types;
        for (const auto& frame : device->receivedFrames())
            if (frame.size() >= 4)
                types.push_back(frame[2]);
        return types;
    }

    // The letters of the message types the device received, in order (e.g. "vvs").
    std::string receivedTypeLetters() const {
        const std::vector<uint8_t> types = receivedTypes();
        return std::string(types.begin(), types.end());
    }

    // Index of the first captured line equal to `line`, or -1.
    int lineIndex(const std::string& line) const {
        const auto lines = log.lines();
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    int lineCount(const std::string& line) const {
        const auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    QTemporaryDir settingsDir;
    QTemporaryDir fileDir;
    LogCapture log;
    FakeFileChooser files;
    std::unique_ptr<FakeQuorvellane> device;
    std::unique_ptr<AppDelegate> delegate;
    // The connection attempts started since launch().
    int attemptsStarted = 0;
};

// The wizard connected, in long/short mode, on the calibration page.
class CalibrationPageTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        launch();
        connectDevice();
        q().setOutputMode(OutputMode::LongShort);
        forwardTo(wizardState::Calibration);
        cal = page<CalibrationPanelView>();
        ASSERT_NE(cal, nullptr);
    }
    // No reading runs and none is starting or ending.
    bool settled() { return !cal->workerInTransition() && q().pollingState() == PollingState::none; }

    CalibrationPanelView* cal = nullptr;
};
