#pragma once

// The wizard as the benchmarks run it: its shell and window against a simulated device of its own,
// offscreen unless a platform is set, with a settings store of the run's own (no saved window
// frame or scanning choice of a real run) and no diagnostic lines.
#include "AppDelegate.h"
#include "BenchSupport.h"
#include "CalibrationPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "QuorvellaneSwitch.h"

#include <QByteArray>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

// Before the QApplication: the platform, and the diagnostic lines sent nowhere.
inline void prepareWizardProcess() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DiagnosticLog::setSink(DiagnosticLog::discard());
}

// After the QApplication: the device streams, the wizard is up on its welcome page.
struct BenchWizard {
    QTemporaryDir settingsDir;
    FakeQuorvellane device;
    AppDelegate delegate;

    BenchWizard() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        device.start();
        delegate.setQuitsApplication(false);
        delegate.quorvellane().setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        delegate.applicationDidFinishLaunching();
    }

    // Makes the window the active one, as scanning needs: the highlight is the focus, and focus
    // changes are reported in the active window only. False, said under `program`'s name, when it
    // does not become active.
    bool activate(const char* program) {
        delegate.window()->activateWindow();
        if (runUntil([&] { return delegate.window()->isActiveWindow(); }, 5000))
            return true;
        std::fprintf(stderr, "%s: the window did not become active\n", program);
        return false;
    }

    // Next from the welcome page, until the connection stands; false, with the reason on standard
    // error under `program`'s name, when it does not.
    bool connect(const char* program) {
        QuorvellaneSwitch& q = delegate.quorvellane();
        ContainerView& c = *delegate.container();
        c.nextButtonPressed();
        const bool connected = runUntil(
            [&] {
                return q.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected &&
                       !c.connection().attemptRunning();
            },
            10000);
        if (!connected)
            std::fprintf(stderr, "%s: no connection to the simulated device\n", program);
        return connected;
    }

    // Connects and goes on to the calibration page in long/short
    // mode; none, with the reason on standard error under `program`'s name, when that fails.
    CalibrationPanelView* toCalibrationPage(const char* program) {
        QuorvellaneSwitch& q = delegate.quorvellane();
        ContainerView& c = *delegate.container();
        if (!connect(program))
            return nullptr;
        q.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
        for (int i = 0; i < 3; ++i)
            c.nextButtonPressed();
        auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
        if (!cal)
            std::fprintf(stderr, "%s: not on the calibration page\n", program);
        return cal;
    }
};

} // namespace bench
