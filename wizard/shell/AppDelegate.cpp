#include "AppDelegate.h"

#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"
#include "TrialFlow.h"
#include "ScreenFit.h"
#include "WizardWaits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

#include <cmath>

namespace {
const char* const frameKey = "Main Window";
}

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), _quorvellane(std::make_unique<QuorvellaneSwitch>()), _title(defaultWindowTitle()) {
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate() {
    // The pages observe the switch: they go before it.
    _container = nullptr;
    _window.reset();
}

QString AppDelegate::defaultWindowTitle() {
    return tr("Quorvellane Setup Wizard");
}

QSize AppDelegate::initialSize() {
    return QSize(480, 300);
}

QSize AppDelegate::landscapeSize() {
    return QSize(1000, 700);
}

QSize AppDelegate::firstSize(const QSize& freeArea, const QSize& needed) {
    return landscapeSize().boundedTo(freeArea).expandedTo(initialSize()).expandedTo(needed);
}

void AppDelegate::applicationDidFinishLaunching() {
    _window = std::make_unique<QMainWindow>();
    _window->setWindowTitle(_title);
    _window->setWindowIcon(QIcon(QStringLiteral(":/Logo")));
    _container = new ContainerView(*_quorvellane, _files, _window.get());
    _window->setCentralWidget(_container);
    _window->installEventFilter(this);
    connect(_container, &ContainerView::terminateRequested, this, &AppDelegate::applicationShouldTerminate);

    // Landscape, as much of the screen's free area as suits the pages, and at least as wide as
    // the widest page needs; a page that needs more height than there is scrolls.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize needed = QSize(ContainerView::roomForEveryPage().width(), 0)
                             .expandedTo(_window->minimumSizeHint());
    QSize room = firstSize(primary ? primary->availableGeometry().marginsRemoved(expectedDecoration()).size()
                                   : landscapeSize(),
                           needed);
    // At a fractional scale (1.5 at 144 dpi) the window's edges are rounded to whole device pixels,
    // which can leave it a pixel short of what was asked for, and the page would scroll sideways.
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    if (ratio != std::floor(ratio))
        room += QSize(1, 1);
    const QSettings settings;
    const QByteArray saved = settings.value(QLatin1String(frameKey)).toByteArray();
    if (saved.isEmpty() || !_window->restoreGeometry(saved)) {
        // Centred on the screen.
        _window->resize(room);
        if (primary) {
            QRect frame(QPoint(0, 0), room);
            frame.moveCenter(primary->availableGeometry().center());
            _window->move(frame.topLeft());
        }
    } else if (_window->width() < needed.width()) {
        // A frame saved under another font, theme or language can be narrower than the pages now
        // need: it grows to their width (and is then fitted to the screen).
        _window->resize(needed.width(), _window->height());
    }
    fitToScreen();
    _fitWithFramePending = true;
    _window->show();
    _window->raise();
    _window->activateWindow();
    // Switch access as the user chose it in the panel, or as the command line says for this run.
    _container->startScanning(_scanStart.appliedTo(ScanPreferences::load(settings)));
}

QRect AppDelegate::fitted(const QRect& geometry, const QRect& available, const QMargins& decoration,
                          const QSize& minimum) {
    return fittedIntoScreen(geometry, available, decoration, minimum);
}

QMargins AppDelegate::expectedDecoration() const {
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        return QMargins();
    // Before the window manager has framed the window: room for a usual title bar and border.
    const int title = _window->fontMetrics().height() * 2;
    return QMargins(4, title, 4, 4);
}

void AppDelegate::fitToScreen() {
    QScreen* screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect inner = _window->geometry(), outer = _window->frameGeometry();
    QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    if (decoration.isNull())
        decoration = expectedDecoration();
    const QRect geometry =
        fitted(_window->geometry(), screen->availableGeometry(), decoration, _window->minimumSizeHint());
    if (geometry != _window->geometry())
        _window->setGeometry(geometry);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window.get() && _fitWithFramePending &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        _window->frameGeometry() != _window->geometry()) {
        _fitWithFramePending = false;
        fitToScreen();
    }
    if (watched == _window.get() && event->type() == QEvent::Close) {
        // Closing the window ends the program, through the same steps as every other way.
        event->ignore();
        applicationShouldTerminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::applicationShouldTerminate() {
    if (_shuttingDown)
        return;
    _shuttingDown = true;
    if (_window) {
        QSettings settings;
        settings.setValue(QLatin1String(frameKey), _window->saveGeometry());
        _window->hide();
    }
    if (_container)
        _container->shutDownStarted();
    DiagnosticLog::line("I'm being told to go now.");
    DiagnosticLog::line("Quitting program!");
    stopPollingStep();
}

void AppDelegate::stopPollingStep() {
    DiagnosticLog::line(std::string("Setting polling state from ") +
                        QuorvellaneSwitch::name(_quorvellane->pollingState()) + " to none");
    // Also waits for a worker that is still starting or winding down while the state reads none.
    WizardWaits::stopPolling(*_quorvellane, this, [this] { connectionWaitStep(); });
}

void AppDelegate::connectionWaitStep() {
    // Closing the port under a running connection attempt would pull it away mid-exchange.
    WizardWaits::waitUntil(
        this, 200,
        [this] {
            return !_quorvellane->connectInProgress() &&
                   !(_container && _container->connection().attemptRunning());
        },
        [] { DiagnosticLog::line("Waiting for connection attempt to finish."); },
        [this] { writeWaitStep(); });
}

void AppDelegate::writeWaitStep() {
    WizardWaits::waitUntil(
        this, 200,
        [this] {
            // A trial's settings of before going back count as a write from their decision on.
            return _quorvellane->connectionState() != QuorvellaneSwitch::ConnectionStatus::writing &&
                   !(_container && (_container->saveFlow().programmingRunning() || _container->trial().returning()));
        },
        [] { DiagnosticLog::line("Waiting for write to finish."); }, [this] { finishShutDown(); });
}

void AppDelegate::finishShutDown() {
    _quorvellane->disconnect(false);
    _shutDownFinished = true;
    emit shutDownComplete();
    if (_quitsApplication)
        QCoreApplication::exit(0);
}

void AppDelegate::applicationWillTerminate() {
    if (_farewellSaid)
        return;
    if (!_shutDownFinished) {
        // The event loop ended without the shut-down (e.g. an exit from elsewhere): run it now,
        // still letting background tasks post their last changes.
        _quitsApplication = false;
        QEventLoop loop;
        connect(this, &AppDelegate::shutDownComplete, &loop, &QEventLoop::quit);
        applicationShouldTerminate();
        if (!_shutDownFinished)
            loop.exec();
    }
    _farewellSaid = true;
    DiagnosticLog::line("Farewell");
}

QString AppDelegate::demoWindowTitle() {
    return tr("Quorvellane Setup Wizard (demo: simulated device)");
}
