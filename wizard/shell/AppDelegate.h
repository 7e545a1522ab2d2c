#pragma once

#include "ScanPreferences.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class ContainerView;
class FileChooser;
class QMainWindow;
class QuorvellaneSwitch;

// The application shell: owns the one device-control object and the main window, and takes the
// program down in order whichever way it is asked to end (Close, "Yes" to "Close Program?",
// closing the window, the application's quit). The shut-down never blocks the GUI thread: its
// waits are timers, and the window is hidden at once so the quit still feels immediate.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    QuorvellaneSwitch& quorvellane() const { return *_quorvellane; }
    QMainWindow* window() const { return _window.get(); }
    ContainerView* container() const { return _container; }

    // Before launching: the window's title, and a file chooser in place of the dialogs.
    void setWindowTitle(const QString& title) { _title = title; }
    // The window's title when it runs against the simulated device.
    static QString demoWindowTitle();
    void setFileChooser(FileChooser* files) { _files = files; }
    // The command line's switch access for this run (it overrides the kept choices, see ScanStart).
    void setScanStart(const ScanStart& start) { _scanStart = start; }
    const ScanStart& scanStart() const { return _scanStart; }
    // Whether the end of the shut-down ends the application's event loop (tests say no).
    void setQuitsApplication(bool quits) { _quitsApplication = quits; }

    // Builds the window around the container: landscape (see firstSize), centred, or the frame
    // saved under "Main Window" by an earlier run, in either case fitted to the screen's available
    // area; then shows it.
    void applicationDidFinishLaunching();
    // Starts the shut-down (once; later calls do nothing): debug lines, stop polling and wait for
    // the worker, wait for a running connection attempt and a running write, disconnect.
    void applicationShouldTerminate();
    // The last word, as the application ends: "Farewell". Finishes a shut-down first if the
    // application ends without one.
    void applicationWillTerminate();

    bool isShuttingDown() const { return _shuttingDown; }
    bool shutDownFinished() const { return _shutDownFinished; }

    static QString defaultWindowTitle();
    // The least first size: 480 × 300.
    static QSize initialSize();
    // The first size where the screen has room for it: 1000 × 700.
    static QSize landscapeSize();
    // The window's first size on a screen with this free area (without the window's frame): the
    // landscape size as far as the area allows, never below the least first size nor `needed`.
    static QSize firstSize(const QSize& freeArea, const QSize& needed);

    // The window's geometry (without its frame) moved and shrunk as little as needed for the
    // window with its frame `decoration` to lie inside the screen's available area, but never
    // below `minimum`.
    static QRect fitted(const QRect& geometry, const QRect& available, const QMargins& decoration,
                        const QSize& minimum);
    // Fits the window to the available area of its screen (with its frame, as far as known).
    void fitToScreen();

signals:
    void shutDownComplete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopPollingStep();
    void connectionWaitStep();
    void writeWaitStep();
    void finishShutDown();
    // The window's frame as far as it can be known before the window manager has framed it.
    QMargins expectedDecoration() const;

    // Declared before the window: the window and its pages go first, the switch (which joins
    // its background tasks) last.
    std::unique_ptr<QuorvellaneSwitch> _quorvellane;
    std::unique_ptr<QMainWindow> _window;
    ContainerView* _container = nullptr;
    FileChooser* _files = nullptr;
    QString _title;
    ScanStart _scanStart;
    bool _quitsApplication = true;
    bool _shuttingDown = false;
    bool _shutDownFinished = false;
    bool _farewellSaid = false;
    // The frame arrives from the window manager after the window is shown: fit once more then.
    bool _fitWithFramePending = false;
};
