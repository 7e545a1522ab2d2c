#pragma once

// The wizard as the benchmarks run it: its shell and window against a simulated device of its own,
// offscreen unless a platform is set, with a settings store of the run's own (no saved window
// frame or scanning choice of a real run) and no diagnostic lines.
#include "AppDelegate.h"
#include "DiagnosticLog.h"
#include "FakeQuorvellane.h"
#include "QuorvellaneSwitch.h"

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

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
};

} // namespace bench
