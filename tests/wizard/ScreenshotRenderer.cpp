// Renders every page of the wizard in its main states to PNG files, driving the real widgets
// against a simulated device: quorvellane-screenshots <directory>. Run it on the offscreen
// platform, once as it is and once with QT_SCALE_FACTOR=2. QV_SCREENSHOT_PALETTE=light or dark
// puts the test palettes (Fusion's, Adwaita-dark's) in place of the platform's; without it the
// desktop's own palette is used (e.g. under Xvfb with the GTK 3 platform theme).
#include "AlertQueue.h"
#include "AppDelegate.h"
#include "BackupStore.h"
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "ConnectPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "FakeFileChooser.h"
#include "FakeQuorvellane.h"
#include "HumAccess.h"
#include "HumLearningDialog.h"
#include "HumLogView.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "ProgressBar.h"
#include "RestoreFlow.h"
#include "RestoreListDialog.h"
#include "SaveFlow.h"
#include "ScanChoices.h"
#include "SheetButtons.h"
#include "SummaryPanelView.h"
#include "SwitchDriver.h"
#include "QuorvellaneSwitch.h"
#include "TestPalettes.h"
#include "TrialFlow.h"
#include "Translations.h"
#include "WizardDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

using Path = QuorvellaneSwitch::OutputPath;
using Mode = QuorvellaneSwitch::OutputMode;
using State = QuorvellaneSwitch::ConnectionStatus;

// Shared by the whole run: main sets it once from the command line, before the first picture, and
// shoot and shootScreen build their file names from it.
QString outputDir;
// Counts pictures that could not be written and states that were not reached. Neither stops the
// run, so one missed state still leaves the later pictures; main turns a count above zero into
// exit status 1.
int failures = 0;

// Spins the event loop first, so pending layout and paint events are handled before the grab. The
// grab renders the widget itself, which works without a display and leaves out the window's frame.
// The size printed is in logical pixels: with QT_SCALE_FACTOR=2 the PNG has twice that many pixels
// each way.
void shoot(QWidget* widget, const QString& name) {
    WizardDriver::spin(60);
    const QString file = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
    } else {
        std::printf("%s  (%dx%d)\n", qPrintable(file), widget->width(), widget->height());
    }
}

// On a real display, the whole screen as well: the window with its frame, where the window
// manager put it.
void shootScreen(const QString& name) {
    // Leaving early here is not a failure: on other platforms, offscreen among them, the picture
    // is simply skipped and nothing is counted.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Longer than the wait in shoot, because a window manager maps, places and frames the window
    // in its own time, outside this process.
    WizardDriver::spin(300);
    const QString file = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
    } else {
        std::printf("%s  (screen)\n", qPrintable(file));
    }
}

// Reports and counts, but does not stop anything. Callers put the wait itself in the argument, so
// the waiting is over by the time this runs and the next picture is taken either way.
void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "screenshots: %s did not happen\n", what);
        ++failures;
    }
}

// Takes the picture and leaves the box open: a caller that wants the wizard to go on has to answer
// it afterwards. If no box with the title turns up, that counts as one failure and no file is
// written.
void shootAlert(ContainerView& container, const QString& title, const QString& name) {
    QMessageBox* box = WizardDriver::waitForAlert(container, title);
    expect(box != nullptr, qPrintable(title));
    if (box)
        shoot(box, name);
}

// A wizard that finds its dongles in `directory`, on its welcome page.
void launch(AppDelegate& delegate, const std::string& directory) {
    // Several delegates live one after another in this process under a single QApplication, so the
    // end of one wizard must not quit the application.
    delegate.setQuitsApplication(false);
    // The folder has to be set before launching, so that the wizard's search for dongles is
    // confined to it from the start and cannot pick up real hardware.
    delegate.quorvellane().setDiscoveryDirectory(directory, FakeQuorvellane::defaultPrefix());
    delegate.applicationDidFinishLaunching();
}

// Asking to terminate only begins the shut-down; the wait runs the event loop until it has
// finished, so that the caller's delegate is not destroyed halfway. happyRun does the same two
// steps itself and counts a shut-down that does not finish.
void shutDown(AppDelegate& delegate) {
    delegate.applicationShouldTerminate();
    WizardDriver::waitFor([&] { return delegate.shutDownFinished(); });
}

// From the welcome page: Next, then wait until the dongle is connected.
void connectFromWelcome(AppDelegate& delegate, const char* what) {
    QuorvellaneSwitch& q = delegate.quorvellane();
    delegate.container()->nextButtonPressed();
    // Next only starts the attempt; the connection comes about while the wait runs the event loop.
    expect(WizardDriver::waitFor([&] { return q.connectionState() == State::connected; }), what);
}

// The whole run with the happy device, page by page.
void happyRun(FakeQuorvellane& device) {
    AppDelegate delegate;
    FakeFileChooser files;
    delegate.setFileChooser(&files);
    delegate.setQuitsApplication(false);
    QuorvellaneSwitch& q = delegate.quorvellane();
    q.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    delegate.applicationDidFinishLaunching();
    QMainWindow* window = delegate.window();
    ContainerView& c = *delegate.container();
    shoot(window, QStringLiteral("01-welcome"));
    shootScreen(QStringLiteral("00-screen-welcome"));

    // Every answer now takes 300 ms, which stretches the connecting state long enough to be
    // photographed. Waiting for a progress of at least 1 makes sure the picture shows an attempt
    // under way. The delay is taken away again below so the rest connects at full speed.
    device.setAnswerDelay(std::chrono::milliseconds(300));
    c.nextButtonPressed();
    expect(WizardDriver::waitFor(
               [&] { return q.connectionState() == State::connecting && q.readWriteProgress() >= 1; }),
           "connecting");
    shoot(window, QStringLiteral("02-connect-connecting"));
    device.setAnswerDelay(std::chrono::nanoseconds(0));
    expect(WizardDriver::waitFor([&] { return q.connectionState() == State::connected; }), "connected");
    shoot(window, QStringLiteral("03-connect-connected"));
    {
        // The file loaded is the one the wizard has just written itself, so it is well formed and
        // needs no fixture. The fake chooser has to have its answer before the click, since the
        // click asks for it at once. The folder goes away with this block.
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("Quorvellane settings.xml"));
        q.writeXML(file);
        files.answerWith(file);
        dynamic_cast<ConnectPanelView*>(c.currentPanel())->loadButton()->click();
        shoot(window, QStringLiteral("03b-connect-loaded"));
    }

    c.nextButtonPressed();
    // From here on most states are set on the QuorvellaneSwitch rather than by clicking the page's
    // controls; the page follows, and shoot's spin gives it time to redraw.
    q.setOutputMode(Mode::Direct);
    shoot(window, QStringLiteral("04-mode-direct"));
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    shoot(window, QStringLiteral("05-mode-longshort"));
    // Long-short mode with both outputs off is a state of its own on this page. Both are switched
    // on again before Next, so the following pages are shown with working outputs.
    q.setShortEnabled(false);
    q.setLongEnabled(false);
    shoot(window, QStringLiteral("06-mode-longshort-no-output"));
    q.setShortEnabled(true);
    q.setLongEnabled(true);

    c.nextButtonPressed();
    q.setOutputPath(Path::Switch);
    shoot(window, QStringLiteral("07-output-switch"));
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputKeys({QuorvellaneSwitch::OutputKey::F1, QuorvellaneSwitch::OutputKey::RightArrow,
                     QuorvellaneSwitch::OutputKey::ShiftTab});
    shoot(window, QStringLiteral("08-output-usb-longshort"));
    q.setOutputMode(Mode::Direct);
    q.setOutputPath(Path::BTKeyboard);
    shoot(window, QStringLiteral("09-output-bt-direct"));
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputMode(Mode::LongShort);
    // The second and third entries are the same key here, the state this picture is for. The list
    // with three different keys is put back right after it, so the clash is not carried into the
    // calibration and summary pictures.
    q.setOutputKeys({QuorvellaneSwitch::OutputKey::F1, QuorvellaneSwitch::OutputKey::Tilde2,
                     QuorvellaneSwitch::OutputKey::Tilde2});
    shoot(window, QStringLiteral("09a-output-usb-same-keys"));
    q.setOutputKeys({QuorvellaneSwitch::OutputKey::F1, QuorvellaneSwitch::OutputKey::RightArrow,
                     QuorvellaneSwitch::OutputKey::ShiftTab});

    c.nextButtonPressed();
    auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
    // The cutoff and the threshold are picked to suit the readings below: the clarity of 0.62 lies
    // above the threshold of 0.35, and the hum measured later is shown first against a cutoff of
    // 1.2, then against 0.8.
    q.setCutoff(1.2f);
    q.setClarity(0.35f);
    shoot(window, QStringLiteral("10-calibration-longshort"));
    shootScreen(QStringLiteral("00-screen-calibration"));
    // Set before the start, so the first readings already have this value. The wait asks for more
    // than 0.6, a little under 0.62, so rounding on the way through the device's messages does not
    // matter.
    device.setClarity(0.62f);
    cal->clarityButton()->click();
    expect(WizardDriver::waitFor([&] { return q.detectedClarity() > 0.6; }), "clarity reading");
    // The bar eases in and the number under it follows ten times a second: both settled.
    WizardDriver::spin(400);
    shoot(window, QStringLiteral("11-calibration-clarity-reading"));
    cal->clarityButton()->click();
    // The same button starts and stops, and stopping takes time. Both conditions are needed before
    // another measurement: the worker has finished its change, and the polling state, which
    // clarity and duration share, is back to none.
    expect(WizardDriver::waitFor([&] {
               return !cal->workerInTransition() && q.pollingState() == QuorvellaneSwitch::PollingState::none;
           }),
           "clarity stop");
    // A start that the device refuses: the section says so under its button.
    device.setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame);
    cal->clarityButton()->click();
    // The message alone is not enough: the worker must also have left its transition, because the
    // duration measurement is started next.
    expect(WizardDriver::waitFor([&] { return cal->clarityFailure()->isVisible() && !cal->workerInTransition(); }),
           "clarity start refused");
    shoot(window, QStringLiteral("11b-calibration-clarity-not-started"));
    // A fault stays in force until it is reset, so it has to go before anything else is started on
    // the device.
    device.setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::None);
    device.setHumLengths({HumLength{25, false}});
    cal->durationButton()->click();
    expect(WizardDriver::waitFor([&] { return q.detectedDuration() > 0.9; }), "duration reading");
    WizardDriver::spin(400);
    shoot(window, QStringLiteral("12-calibration-duration-short"));
    // The reading does not change, only the cutoff. It is known to be above 0.9 from the wait
    // above, so lowering the cutoff from 1.2 to 0.8 turns the same hum from short to long.
    q.setCutoff(0.8f);
    shoot(window, QStringLiteral("13-calibration-duration-long"));
    cal->durationButton()->click();
    expect(WizardDriver::waitFor([&] {
               return !cal->workerInTransition() && q.pollingState() == QuorvellaneSwitch::PollingState::none;
           }),
           "duration stop");
    q.setCutoff(1.2f);
    q.setOutputMode(Mode::Direct);
    shoot(window, QStringLiteral("14-calibration-direct"));
    q.setOutputMode(Mode::LongShort);

    c.nextButtonPressed();
    shoot(window, QStringLiteral("15-summary-longshort"));
    // Slows the device again, this time so the writing state lasts long enough for its picture. It
    // is set before saving because the writing starts as soon as the question is answered with
    // Yes.
    device.setAnswerDelay(std::chrono::milliseconds(250));
    c.saveClicked();
    shootAlert(c, QStringLiteral("Save Settings?"), QStringLiteral("16-alert-save-settings"));
    WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("Yes"));
    expect(WizardDriver::waitFor(
               [&] { return q.connectionState() == State::writing && q.readWriteProgress() >= 2; }),
           "writing");
    shoot(window, QStringLiteral("17-summary-writing"));
    // This question appears once the writing is over, so waiting for it is also the wait for the
    // end of the writing.
    shootAlert(c, QStringLiteral("Write Configuration File?"), QStringLiteral("18-alert-write-file"));
    device.setAnswerDelay(std::chrono::nanoseconds(0));
    shoot(window, QStringLiteral("19-summary-saved"));
    QTemporaryDir saveDir;
    // The answer must be in place before Yes is given, because Yes leads straight to the file
    // chooser. The folder is kept to the end of the function: the settings sheet is saved into it
    // too.
    files.answerWith(QDir(saveDir.path()).filePath(QStringLiteral("Quorvellane settings.xml")));
    WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("Yes"));
    // Tab as the reason makes Qt treat the focus as reached by keyboard, which a style may require
    // before it draws a focus frame.
    c.button(ButtonOptions::Close)->setFocus(Qt::TabFocusReason);
    shoot(window, QStringLiteral("19b-summary-file-saved"));
    c.backButtonPressed();
    c.nextButtonPressed();
    q.setOutputMode(Mode::Direct);
    q.setOutputPath(Path::Switch);
    shoot(window, QStringLiteral("20-summary-direct-switch"));
    // The settings sheet: saved as a PDF (the notice says where), then a write that fails.
    if (auto* summary = dynamic_cast<SummaryPanelView*>(c.currentPanel()); summary && summary->sheetButtons()) {
        // The sheet's buttons hold a chooser of their own, apart from the delegate's, so the fake
        // one has to be handed to them as well; otherwise the click would ask through another
        // chooser.
        summary->sheetButtons()->setFileChooser(&files);
        files.answerWith(QDir(saveDir.path()).filePath(QStringLiteral("Quorvellane settings sheet.pdf")));
        summary->sheetButtons()->saveButton()->click();
        summary->sheetButtons()->saveButton()->setFocus(Qt::TabFocusReason);
        shoot(window, QStringLiteral("20b-summary-sheet-saved"));
        // The answer is the folder itself. A folder cannot be opened as a file for writing, so the
        // save fails in a way that does not depend on permissions or disk space.
        files.answerWith(saveDir.path());
        summary->sheetButtons()->saveButton()->click();
        shootAlert(c, SheetButtons::notWrittenTitle(), QStringLiteral("20c-alert-sheet-not-written"));
        WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("OK"));
    }
    c.cancelButtonPressed();
    shootAlert(c, QStringLiteral("Close Program?"), QStringLiteral("21-alert-close-program"));
    // With No the wizard stays open, so the shut-down that follows is started by hand.
    WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("No"));
    delegate.applicationShouldTerminate();
    expect(WizardDriver::waitFor([&] { return delegate.shutDownFinished(); }), "shut-down");
}

// A connection that fails (no dongle), and a write that the device refuses.
void failureRuns(FakeQuorvellane& device) {
    {
        // An empty folder holds no dongle, so the attempt is bound to end in the Connection Failed
        // alert.
        QTemporaryDir empty;
        AppDelegate delegate;
        launch(delegate, empty.path().toStdString());
        ContainerView& c = *delegate.container();
        c.nextButtonPressed();
        shootAlert(c, QStringLiteral("Connection Failed"), QStringLiteral("22-alert-connection-failed"));
        shoot(delegate.window(), QStringLiteral("23-connect-failed"));
        shutDown(delegate);
    }
    {
        AppDelegate delegate;
        launch(delegate, device.directory());
        ContainerView& c = *delegate.container();
        connectFromWelcome(delegate, "connected again");
        // Next from the connect page leads to the mode, output and calibration pages, in that
        // order; the fourth Next, below, reaches the summary.
        for (int i = 0; i < 3; ++i)
            c.nextButtonPressed();
        c.nextButtonPressed();
        // Only this message type is refused, and only from now on: connecting and paging have
        // already worked. The fault is cleared once the alert is up, so it cannot touch the runs
        // that follow on the same device.
        device.setFault(QuorvellaneMessageType::MessageTypeRelayConfig, FakeFault::ErrorFrame);
        // Unlike saveClicked in happyRun, this call is not followed by the Save Settings?
        // question: the next alert expected is already the outcome of the write.
        c.saveButtonPressed();
        shootAlert(c, QStringLiteral("Save Failed"), QStringLiteral("24-alert-save-failed"));
        device.clearFaults();
        WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("OK"));
        shootAlert(c, QStringLiteral("Write Configuration File?"),
                   QStringLiteral("25-alert-write-file-after-failure"));
        // Answered with No, so no file name is asked for: this delegate was given no fake chooser.
        WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("No"));
        shutDown(delegate);
    }
    {
        // The dongle pulled out while clarity readings run.
        AppDelegate delegate;
        launch(delegate, device.directory());
        QuorvellaneSwitch& q = delegate.quorvellane();
        ContainerView& c = *delegate.container();
        connectFromWelcome(delegate, "connected for the unplug");
        for (int i = 0; i < 3; ++i)
            c.nextButtonPressed();
        auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
        device.setClarity(0.8f);
        cal->clarityButton()->click();
        expect(WizardDriver::waitFor([&] { return q.detectedClarity() > 0.7; }), "clarity before the unplug");
        device.unplug();
        // Two things have to be true: the reading is back to exactly 0, so the page no longer
        // shows the last 0.8, and no background task is still talking to the device that is gone.
        expect(WizardDriver::waitFor(
                   [&] { return q.detectedClarity() == 0.0 && q.runningBackgroundTasks() == 0; }),
               "readings ended after the unplug");
        shoot(delegate.window(), QStringLiteral("26-calibration-after-unplug"));
        // Nothing is pressed after this: the wizard has to find the dongle and connect by itself.
        device.replug();
        expect(WizardDriver::waitFor([&] { return q.connectionState() == State::connected; }),
               "connected again after the replug");
        shoot(delegate.window(), QStringLiteral("27-calibration-connected-again"));
        shutDown(delegate);
    }
    {
        // Two dongles: the list to choose from; then the chosen one comes back as another device.
        FakeQuorvellane second(device.directory(), FakeQuorvellane::defaultPrefix() + "-fake1");
        second.setVersionText("Quorvellane 1.1 (bedroom)");
        second.start();
        AppDelegate delegate;
        launch(delegate, device.directory());
        QuorvellaneSwitch& q = delegate.quorvellane();
        ContainerView& c = *delegate.container();
        c.nextButtonPressed();
        // The problem is read only once the attempt is over, so that the picture shows the
        // finished list and not a search still going on.
        expect(WizardDriver::waitFor([&] {
                   return !c.connection().attemptRunning() &&
                          q.connectProblem().kind == DeviceSession::ConnectProblem::Kind::severalDongles;
               }),
               "several dongles listed");
        shoot(delegate.window(), QStringLiteral("28-connect-several-dongles"));
        c.button(ButtonOptions::TryAgain)->click();
        expect(WizardDriver::waitFor([&] { return q.connectionState() == State::connected; }),
               "connected to the dongle picked");
        // Which of the two gets connected is up to the wizard's list, so it is looked up by path
        // instead of assumed. The rest of the block works with chosen and other and holds in both
        // cases.
        FakeQuorvellane& chosen = q.connectedPath() == second.linkPath() ? second : device;
        FakeQuorvellane& other = &chosen == &second ? device : second;
        // Kept so it can be put back at the end: chosen may be the device that the later runs
        // share.
        const std::string version = chosen.versionText();
        // With the other dongle away, the one that comes back is the only candidate.
        other.unplug();
        chosen.unplug();
        // The wizard has to notice the loss before the dongle returns under another version text;
        // the comparison that raises the alert is between the device lost and the one that came
        // back.
        expect(WizardDriver::waitFor([&] { return c.connection().dongleIsLost(); }),
               "the dongle picked is gone");
        chosen.setVersionText("Quorvellane 2.0");
        chosen.replug();
        shootAlert(c, QStringLiteral("Another Quorvellane"), QStringLiteral("29-alert-another-device"));
        WizardDriver::answer(WizardDriver::alert(c), QStringLiteral("Keep My Choices"));
        chosen.setVersionText(version);
        // If the second dongle was the one picked, this is the shared device, which must be
        // plugged in again for the next run.
        other.replug();
        shutDown(delegate);
    }
}

// The calibration page's history: the clarity chart live and after Stop, with its suggestion, the
// hum log, and the same in a dark palette.
void historyRun(FakeQuorvellane& device) {
    AppDelegate delegate;
    launch(delegate, device.directory());
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    connectFromWelcome(delegate, "connected for the history");
    // Set explicitly, because the shared device still holds whatever the earlier runs programmed.
    q.setOutputMode(Mode::LongShort);
    for (int i = 0; i < 3; ++i)
        c.nextButtonPressed();
    auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
    q.setClarity(0.35f);
    q.setCutoff(1.0f);
    // A person humming: 0.6 s of hum and 1.4 s of quiet, over and over.
    std::vector<float> hums;
    // A hundred samples make one cycle of 2 s, so each stands for 0.02 s. The first 30 run from
    // 0.74 to 0.83, the other 70 from 0.16 to 0.24. That leaves a wide empty gap, with the
    // threshold of 0.35 inside it, for the suggestion to be drawn from.
    for (int i = 0; i < 100; ++i)
        hums.push_back(i < 30 ? 0.74f + static_cast<float>(i % 4) * 0.03f
                              : 0.16f + static_cast<float>(i % 5) * 0.02f);
    device.setClaritySequence(hums);
    cal->clarityButton()->click();
    // The suggestion needs a history of hums and quiet, which builds up in real time; 20 s leaves
    // room for ten cycles of the sequence.
    expect(WizardDriver::waitFor([&] { return cal->thresholdSuggestionNow().value.has_value(); }, 20000),
           "a suggested threshold");
    WizardDriver::spin(1500);
    shoot(delegate.window(), QStringLiteral("30-calibration-history-live"));
    cal->clarityButton()->click();
    expect(WizardDriver::waitFor([&] {
               return !cal->workerInTransition() && q.pollingState() == QuorvellaneSwitch::PollingState::none;
           }),
           "clarity stop for the history");
    std::vector<HumLength> lengths;
    // Two clear groups, 9 to 12 counts and 29 to 35, taken in turn and each length given four
    // times, 28 hums in all. A cutoff can then be suggested between the groups.
    for (uint16_t counts : {11, 31, 9, 35, 12, 29, 10})
        for (int i = 0; i < 4; ++i)
            lengths.push_back(HumLength{counts, true});
    device.setHumLengths(lengths);
    cal->durationButton()->click();
    expect(WizardDriver::waitFor([&] { return cal->cutoffSuggestionNow().value.has_value(); }),
           "a suggested cutoff");
    WizardDriver::spin(600);
    cal->durationButton()->click();
    expect(WizardDriver::waitFor([&] {
               return !cal->workerInTransition() && q.pollingState() == QuorvellaneSwitch::PollingState::none;
           }),
           "duration stop for the history");
    shoot(delegate.window(), QStringLiteral("31-calibration-history-stopped"));
    shoot(cal->historyChart(), QStringLiteral("32-clarity-history-chart"));
    shoot(cal->humLog(), QStringLiteral("33-hum-log"));

    // The same drawn with a dark palette: the charts take their colours from it.
    QPalette dark;
    // Set on the calibration panel and its children only, whatever palette the application has, so
    // this picture is dark even in a run with the light one.
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
    dark.setColor(QPalette::Highlight, QColor(0x4a, 0x9e, 0xff));
    cal->setPalette(dark);
    cal->setAutoFillBackground(true);
    shoot(cal, QStringLiteral("34-calibration-history-dark"));
    // The device is shared, so its scripted readings and hum lengths are taken back; otherwise
    // they would carry on in the runs that follow.
    device.setGeneratedClarity();
    device.setHumLengths({});
    shutDown(delegate);
}

// Switch access: the scan frame on every page, in a list's groups and while a slider is adjusted.
// Two switches on the scanner's own clock: Space moves the highlight, Enter selects.
void scanningRun(FakeQuorvellane& device) {
    AppDelegate delegate;
    FakeFileChooser files;
    delegate.setFileChooser(&files);
    launch(delegate, device.directory());
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    QMainWindow* window = delegate.window();
    // Keep the driver for the whole function: it belongs to the scanning going on in this
    // container. Being declared after the delegate, it is destroyed first.
    const std::unique_ptr<SwitchDriver> scanning = SwitchDriver::startScanning(c, ScanMethod::twoSwitches);
    SwitchDriver& driver = *scanning;
    shoot(window, QStringLiteral("40-scan-welcome"));
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Next)), "scanned Next");
    expect(WizardDriver::waitFor([&] { return q.connectionState() == State::connected; }), "connected by scanning");
    // The state can read connected while the attempt is still finishing. Only after that, and once
    // the scanner has settled, are the page's items looked for.
    WizardDriver::waitFor([&] { return !c.connection().attemptRunning(); });
    driver.settle();
    auto* connect = dynamic_cast<ConnectPanelView*>(c.currentPanel());
    expect(connect && driver.selectWithTwoSwitches(connect->loadButton()), "scanned Load");
    shoot(window, QStringLiteral("41-scan-connect-load-list"));
    // Found by its translated label, in the same translation context as the button, so the run
    // works in whatever language was installed in main.
    expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), ScanChoices::tr("Cancel"))),
           "the list cancelled");
    shoot(window, QStringLiteral("42-scan-connect"));
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Next)), "to the mode page");
    auto* mode = dynamic_cast<ModePanelView*>(c.currentPanel());
    // One Space moves the highlight on by a step, so the picture shows it in the middle of the
    // page's sequence.
    driver.press(Qt::Key_Space);
    shoot(window, QStringLiteral("43-scan-mode"));
    expect(mode && driver.selectWithTwoSwitches(c.button(ButtonOptions::Next)), "to the output page");
    q.setOutputPath(Path::USBKeyboard);
    auto* output = dynamic_cast<OutputPanelView*>(c.currentPanel());
    expect(output && driver.selectWithTwoSwitches(output->chooser(OutputPanelView::ShortKey)), "the key list");
    shoot(window, QStringLiteral("44-scan-output-key-groups"));
    // The second entry of the list of groups; value gives a null button, not an access out of
    // range, if there are fewer.
    expect(driver.selectWithTwoSwitches(c.scanChoices()->buttons().value(1)), "a group of keys");
    shoot(window, QStringLiteral("45-scan-output-key-group"));
    expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), ScanChoices::tr("Cancel"))),
           "the key list cancelled");
    shoot(window, QStringLiteral("46-scan-output"));
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Next)), "to the calibration page");
    auto* cal = dynamic_cast<CalibrationPanelView*>(c.currentPanel());
    expect(cal && driver.selectWithTwoSwitches(cal->claritySlider()), "the slider adjusted");
    driver.press(Qt::Key_Space);
    shoot(window, QStringLiteral("47-scan-calibration-adjust"));
    expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), SwitchScanner::tr("Done"))),
           "the adjustment done");
    shoot(window, QStringLiteral("48-scan-calibration"));
    expect(driver.selectWithTwoSwitches(c.scanningButton()), "the scanning panel opened");
    if (QDialog* panel = c.scanner().panel()) {
        shoot(panel, QStringLiteral("51-scan-panel"));
        QWidget* interval = nullptr;
        // The interval has no accessor, so the first double spin box among the scanner's current
        // items is taken. This depends on the panel's order: another such box placed ahead of it
        // would be adjusted instead.
        for (QWidget* w : c.scanner().items())
            if (w->inherits("QDoubleSpinBox") && !interval)
                interval = w;
        expect(interval && driver.selectWithTwoSwitches(interval), "the interval adjusted");
        shoot(panel, QStringLiteral("52-scan-panel-adjust"));
        expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), SwitchScanner::tr("Done"))),
               "the interval done");
        // Done ended only the adjustment. The panel has to be closed, and the scanner given time
        // to settle, before the window's own Next can be reached again.
        panel->close();
        driver.settle();
    }
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Next)), "to the summary");
    shoot(window, QStringLiteral("49-scan-summary"));
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Save)), "Save scanned");
    QMessageBox* box = WizardDriver::waitForAlert(c, SaveFlow::tr("Save Settings?"));
    driver.settle();
    if (box)
        shoot(box, QStringLiteral("50-scan-save-question"));
    expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), AlertQueue::tr("Yes"))),
           "Save Settings? answered");
    // The file goes to a Documents folder of the run's own.
    QTemporaryDir documents;
    const QByteArray before = qgetenv("XDG_DOCUMENTS_DIR");
    // Has to be in place before Save in Documents is selected. It is put back below, because the
    // folder is deleted at the end of this function while later runs go on using the environment.
    qputenv("XDG_DOCUMENTS_DIR", documents.path().toLocal8Bit());
    // Programming the device lies between the last answer and this question, hence the longer
    // limit of 15 s.
    box = WizardDriver::waitForAlert(c, SaveFlow::tr("Write Configuration File?"), 15000);
    driver.settle();
    if (box)
        shoot(box, QStringLiteral("53-scan-file-question"));
    expect(driver.selectWithTwoSwitches(SwitchDriver::itemLabelled(c.scanner(), SaveFlow::tr("Save in Documents"))),
           "the file saved in Documents");
    shoot(window, QStringLiteral("54-scan-summary-saved"));
    expect(driver.selectWithTwoSwitches(c.button(ButtonOptions::Close)), "Close scanned");
    shootAlert(c, SaveFlow::tr("Close Program?"), QStringLiteral("55-scan-close-question"));
    qputenv("XDG_DOCUMENTS_DIR", before);
    shutDown(delegate);
}

// "Restore earlier settings…": the list of three backups of the device (one the same as the pages,
// one with another threshold, one with other outputs and a note that the read adjusted values),
// as a dialog and as the scanner's list.
void restoreRun(FakeQuorvellane& device) {
    AppDelegate delegate;
    FakeFileChooser files;
    delegate.setFileChooser(&files);
    launch(delegate, device.directory());
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    connectFromWelcome(delegate, "connected for the restore list");
    WizardDriver::waitFor([&] { return !c.connection().attemptRunning(); });
    std::error_code ignored;
    // Programming in the earlier runs left backups in this same home. The overload with an error
    // code is used so that a missing folder does not throw.
    std::filesystem::remove_all(BackupStore::defaultFolder(), ignored); // only the three below
    BackupStore store;
    // Taken once, so the three ages, 26 hours, 3 hours and 5 minutes, are measured from the same
    // moment.
    const auto now = std::chrono::system_clock::now();
    // Unlike what the device holds now (earlier runs programmed it).
    QuorvellaneSettings other = q.settings();
    const bool longShort = other.outputMode == Mode::LongShort;
    // Flipped rather than set, so the backup differs whatever the device holds: long-short over
    // USB becomes direct through the switch, and the other way round.
    other.outputMode = longShort ? Mode::Direct : Mode::LongShort;
    other.outputPath = other.outputPath == Path::Switch ? Path::USBKeyboard : Path::Switch;
    other.shortEnabled = true;
    expect(!store.write(*q.connectedDongle(), other, {"clarity: 12.5 read as 10"}, now - std::chrono::hours(26)).problem,
           "an older backup");
    QuorvellaneSettings threshold = q.settings();
    // Always at least 0.2 away from the present value: 0.35 becomes 0.7, and 0.55 becomes 0.3.
    threshold.clarity = threshold.clarity < 0.5f ? 0.7f : 0.3f;
    expect(!store.write(*q.connectedDongle(), threshold, {}, now - std::chrono::hours(3)).problem, "a backup");
    expect(!store.write(*q.connectedDongle(), q.settings(), {}, now - std::chrono::minutes(5)).problem,
           "the newest backup");
    // Found by its object name, so renaming it in the connect panel makes the expectation below
    // fail.
    auto* button = c.currentPanel()->widget()->findChild<QPushButton*>(QStringLiteral("restoreEarlier"));
    expect(button && button->isVisible(), "the restore button");
    shoot(delegate.window(), QStringLiteral("62-connect-restore-button"));
    if (button)
        button->click();
    if (RestoreListDialog* dialog = c.restoreFlow().dialog()) {
        WizardDriver::waitFor([&] { return dialog->isVisible(); });
        shoot(dialog, QStringLiteral("63-restore-list"));
        // Closed before scanning starts, because the same button is then selected again to bring
        // up the list in its scanner form.
        dialog->close();
    } else {
        expect(false, "the restore list");
    }
    const std::unique_ptr<SwitchDriver> scanning = SwitchDriver::startScanning(c, ScanMethod::twoSwitches);
    scanning->settle();
    expect(button && scanning->selectWithTwoSwitches(button), "the restore list by switch");
    shoot(delegate.window(), QStringLiteral("64-scan-restore-list"));
    shutDown(delegate);
}

// Hum access's learning step, fed with scripted readings: at its start, and once three hums are
// found and wait for the confirming one.
void learningRun() {
    // Only a parent for the dialog and not shown itself. It is declared first so the dialog, which
    // is on the stack too, is destroyed before its parent.
    QWidget owner;
    HumLearningDialog dialog(true, std::nullopt, &owner);
    dialog.show();
    shoot(&dialog, QStringLiteral("56-hum-learning-start"));
    double t = 0.0;
    long i = 0;
    // Appends readings 0.02 s apart, so 0.4 s is about 20 of them, with a ripple of up to 0.3
    // around the level. Time and ripple index live outside and carry on from call to call, because
    // the dialog must see one unbroken stream.
    const auto add = [&](double seconds, double level) {
        std::vector<ClaritySample> batch;
        for (double end = t + seconds; t < end; t += 0.02)
            batch.push_back(ClaritySample{t, level + 0.3 * std::sin(static_cast<double>(i++) * 1.7)});
        dialog.addReadings(batch);
    };
    add(2.0, 1.2);
    // Three short hums and three long ones at 7.8, each followed by 1.2 s of quiet at 1.2. With
    // the 2 s of quiet at the start that is 16.4 s of readings, handed over without any real
    // waiting.
    for (const double length : {0.4, 0.4, 0.4, 2.0, 2.0, 2.0}) {
        add(length, 7.8);
        add(1.2, 1.2);
    }
    expect(dialog.step() == HumLearningDialog::Step::confirming, "the hums learned");
    shoot(&dialog, QStringLiteral("57-hum-learning-found"));
}

// Hum access: the welcome page saying how it starts, the calibration page with its readings
// running in the background and the hums the wizard measured, the line that says what hum access
// waits for (the dongle pulled out), and the scanning panel with the hum level.
void humRun(FakeQuorvellane& device) {
    // Set before the launch, so the device makes no hums of its own that hum access could take for
    // a selection.
    device.setQuietClarity();
    AppDelegate delegate;
    FakeFileChooser files;
    delegate.setFileChooser(&files);
    launch(delegate, device.directory());
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    QMainWindow* window = delegate.window();
    SwitchDriver driver(c.scanner());
    ScanPreferences byHum;
    byHum.settings.method = ScanMethod::oneSwitch;
    byHum.byHum = true;
    c.startScanning(byHum);
    c.humAccess().setLevel(4.5);
    driver.settle();
    shoot(window, QStringLiteral("58-hum-welcome"));
    // No Next has been pressed: hum access has to connect and start its readings by itself.
    expect(WizardDriver::waitFor([&] { return c.humAccess().listening(); }), "hum access listens");
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    // Loops instead of counting presses, since the page the wizard stands on at this point is not
    // assumed.
    while (c.currentState() != wizardState::Calibration)
        c.nextButtonPressed();
    driver.settle();
    // Hums above the threshold of the page, below the level hum access presses at: the page
    // measures them and nothing is selected.
    c.humAccess().setLevel(9.9);
    // These hums run in real time. Each wait covers the hum and 0.6 s of quiet, for instance 2400
    // ms for 1.8 s, so that one has ended before the next begins.
    for (const double length : {0.4, 1.8, 0.5}) {
        device.humFor(length);
        WizardDriver::spin(static_cast<int>(length * 1000) + 600);
    }
    shoot(window, QStringLiteral("59-hum-calibration"));
    device.unplug();
    expect(WizardDriver::waitFor([&] { return c.humAccess().waiting() == HumAccess::Wait::dongleLost; }),
           "hum access waits for the dongle");
    shoot(window, QStringLiteral("60-hum-waits-for-dongle"));
    device.replug();
    expect(WizardDriver::waitFor([&] { return c.humAccess().listening(); }, 15000), "hum access listens again");
    c.scanner().openPanel();
    if (QDialog* panel = c.scanner().panel()) {
        shoot(panel, QStringLiteral("61-hum-panel"));
        panel->close();
    }
    shutDown(delegate);
    device.setGeneratedClarity();
}

// Trying the new settings with switch access on: the countdown before any hum, then two hums the
// device detected (the newest large) with Keep offered. The trial runs on a clock of its own, so
// the time left is the same in every run.
void trialRun(FakeQuorvellane& device) {
    device.setQuietClarity();
    device.setHumLengths({HumLength{30, false}}); // the device's memory of a hum before the trial
    AppDelegate delegate;
    FakeFileChooser files;
    delegate.setFileChooser(&files);
    launch(delegate, device.directory());
    QuorvellaneSwitch& q = delegate.quorvellane();
    ContainerView& c = *delegate.container();
    QMainWindow* window = delegate.window();
    ScanTime now = ScanEngine::steadyNow();
    // The clock reads the local variable by reference, so the trial's time moves only when this
    // function adds to it, and the variable must last until the trial is over.
    c.trial().setClock([&now] { return now; });
    connectFromWelcome(delegate, "connected for the trial");
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputKeys({QuorvellaneSwitch::OutputKey::F1, QuorvellaneSwitch::OutputKey::RightArrow,
                     QuorvellaneSwitch::OutputKey::F5});
    q.setCutoff(1.0f);
    while (c.currentState() != wizardState::Summary)
        c.nextButtonPressed();
    // Programs the device and turns down the file, waiting for the question that marks the end of
    // the write. It is used twice: first with scanning off, for the settings to fall back on, then
    // with scanning on, for the ones to try.
    const auto save = [&](const char* what) {
        c.saveButtonPressed();
        QMessageBox* question = WizardDriver::waitForAlert(c, QStringLiteral("Write Configuration File?"), 15000);
        expect(question != nullptr, what);
        WizardDriver::answer(question, QStringLiteral("No"));
    };
    save("the settings before the trial programmed");
    SwitchDriver driver(c.scanner());
    ScanPreferences switches;
    switches.settings.method = ScanMethod::twoSwitches;
    c.startScanning(switches);
    // Makes the second save differ from the first, so there is something new to try.
    q.setClarity(0.55f);
    save("the settings to try programmed");
    TrialFlow& trial = c.trial();
    expect(WizardDriver::waitFor([&] { return trial.hearsHums(); }), "the trial listens");
    now += std::chrono::seconds(37);
    // Moving the clock does nothing by itself; the tick makes the trial read it and bring the
    // countdown up to date.
    trial.tick();
    driver.settle();
    shoot(window, QStringLiteral("65-trial-countdown"));
    device.setHumLengths({HumLength{20, false}});
    // Exactly one line is expected: the hum of 30 counts that the device remembered from before
    // the trial must not be listed.
    expect(WizardDriver::waitFor([&] { return trial.lines().size() == 1; }), "a short hum detected");
    // However long the real waits take, the trial's clock has now moved 41 s in all, 37 and 4.
    now += std::chrono::seconds(4);
    device.setHumLengths({HumLength{50, false}});
    expect(WizardDriver::waitFor([&] { return trial.lines().size() == 2; }), "a long hum detected");
    trial.tick();
    driver.settle();
    shoot(window, QStringLiteral("66-trial-hum-keep"));
    // Ends the trial before the shut-down, so the wizard is not closed with a trial still running.
    trial.keep();
    shutDown(delegate);
    device.setHumLengths({});
    device.setGeneratedClarity();
}

} // namespace

int main(int argc, char** argv) {
    // The backups that programming writes go to a home of the run's own, not the user's.
    const QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Both are set before the application and the first delegate exist, so nothing has looked up
    // the real home by then.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    // Only a default: a platform chosen outside, such as xcb for the pictures of the whole screen,
    // is kept. It has to be set before QApplication, whose constructor loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The language of LANG / LC_MESSAGES, as the wizard takes it.
    if (Translations::install(QLocale::system()).wizard)
        WizardDriver::anyLanguage() = true;
    // Checked after QApplication has taken its own options, such as -platform, out of the
    // arguments, so the first one left is the folder. Exit status 2 means the run could not start;
    // 1 means it ran with failures.
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvellane-screenshots <directory>\n");
        return 2;
    }
    outputDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputDir);
    // A settings store of its own, so no saved window frame from a real run is used.
    QTemporaryDir settingsDir;
    // Affects only QSettings objects created later, so it must come before the first delegate.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    const QByteArray palette = qgetenv("QV_SCREENSHOT_PALETTE");
    if (palette == "light")
        QApplication::setPalette(TestPalettes::light());
    else if (palette == "dark")
        QApplication::setPalette(TestPalettes::dark());
    // Bars jump to their value, so no picture catches one partway.
    ProgressBar::setAnimationDuration(0);
    DiagnosticLog::setSink(DiagnosticLog::discard());

    // One device serves all the runs but learningRun, and what is programmed into it lasts from
    // one to the next. Each run therefore has to leave it plugged in, without faults and without
    // scripted readings.
    FakeQuorvellane device;
    device.start();
    happyRun(device);
    failureRuns(device);
    historyRun(device);
    scanningRun(device);
    restoreRun(device);
    learningRun();
    humRun(device);
    trialRun(device);
    return failures == 0 ? 0 : 1;
}
