#include "ContainerView.h"

#include "AccessFixer.h"
#include "AlertQueue.h"
#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "DiagnosticLog.h"
#include "DialogFileChooser.h"
#include "DongleWatcher.h"
#include "FocusRing.h"
#include "ModePanelView.h"
#include "NoticeLabel.h"
#include "OutputPanelView.h"
#include "PagePalette.h"
#include "SpokenNotice.h"
#include "SummaryPanelView.h"
#include "TextStyles.h"
#include "WelcomePanelView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Set on a row button while the focus the wizard put on it stays there (see placeFocus).
constexpr const char* placedProperty = "qvFocusPlacedByWizard";

// The row buttons' object names ("tryagainButton"), in English whatever language their labels
// are shown in.
QString objectNameOf(ButtonOptions member) {
    return ButtonOptions::name(member).toLower().remove(QLatin1Char(' ')) + QStringLiteral("Button");
}

int indexOf(ButtonOptions member) {
    const auto& order = ButtonOptions::rowOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == member)
            return static_cast<int>(i);
    return 0;
}

// Layouts of widgets that were never shown keep their sizes until told to forget them.
void invalidateAll(QLayout* layout) {
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i)
        invalidateAll(layout->itemAt(i)->layout());
    layout->invalidate();
}

// What holds the page inside the scroll area. Its height is the page's height for the width it
// is given: the pages' wrapped texts ask, as their minimum, for the height they need at their
// narrowest, which would make the page scroll even where, laid out wider, it fits.
class PageHost : public QWidget {
public:
    QSize minimumSizeHint() const override { return QSize(QWidget::minimumSizeHint().width(), 0); }
};

} // namespace

// Enter reaches the wizard's rule before the control that has the focus sees it. Under some
// desktops' themes (GNOME's and the GTK 3 theme) Enter presses a focused radio button, check box or
// push button itself, as Space does: on the mode page it ticked the focused choice instead of moving
// on, and it pressed a Cancel the wizard had only put the focus on. An application filter runs
// before the control and before any filter of its own.
class ContainerEnterKeyRouter final : public QObject {
public:
    explicit ContainerEnterKeyRouter(ContainerView* container) : QObject(container), _container(container) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !_container->isAncestorOf(widget))
            return false;
        // The release is the control's no more than the press was (a theme's button presses on it).
        if (event->type() == QEvent::KeyPress)
            _container->handleKey(key);
        return true;
    }

private:
    ContainerView* _container;
};

ContainerView::ContainerView(QuorvellaneSwitch& quorvellane, FileChooser* files, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane), _alerts(new AlertQueue(this)) {
    if (!files) {
        _ownFiles = std::make_unique<DialogFileChooser>();
        files = _ownFiles.get();
    }
    _files = files;

    // The desktop's colours throughout (see applyPalette): the page list and the button row on the
    // window colour, the page on the base colour.
    setAutoFillBackground(true);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    _pageList = buildPageList();
    columns->addWidget(_pageList);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    // The notice at the top: what happened to the dongle, without stopping the user.
    _notice = new NoticeLabel(this);
    _notice->setObjectName(QStringLiteral("notice"));
    _notice->setAutoFillBackground(true);
    _notice->setBackgroundRole(QPalette::ToolTipBase);
    _notice->setForegroundRole(QPalette::ToolTipText);
    _notice->setContentsMargins(TextStyles::padding(), TextStyles::padding() / 2, TextStyles::padding(),
                                TextStyles::padding() / 2);
    _notice->hide();
    right->addWidget(_notice);
    _spoken = new SpokenNotice(this);
    // The page scrolls when the window (fitted to a small screen, or made small) is shorter or
    // narrower than the page needs; the button row below it stays in view.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("pageScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _pageHost = new PageHost;
    _pageHost->setObjectName(QStringLiteral("page"));
    _pageHost->setAutoFillBackground(true);
    _pageArea = new QVBoxLayout(_pageHost);
    _pageArea->setContentsMargins(0, 0, 0, 0);
    _scroll->setWidget(_pageHost);
    _scroll->viewport()->setAutoFillBackground(true);
    right->addWidget(_scroll, 1);
    _buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(_buttonRow);
    const int pad = TextStyles::padding();
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    row->addStretch(1);
    for (ButtonOptions member : ButtonOptions::rowOrder()) {
        auto* b = new QPushButton(ButtonOptions::label(member), this);
        b->setObjectName(objectNameOf(member));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        row->addWidget(b);
        _buttons[indexOf(member)] = b;
    }
    right->addWidget(_buttonRow);
    columns->addLayout(right, 1);

    new ContainerEnterKeyRouter(this);
    _focusRing = new FocusRing(this);
    connect(_focusRing, &FocusRing::focusMoved, this, [this](QWidget* control) {
        if (_pageHost->isAncestorOf(control))
            _scroll->ensureWidgetVisible(control, TextStyles::padding(), TextStyles::padding());
    });
    applyPalette();

    connect(button(ButtonOptions::Cancel), &QPushButton::clicked, this, &ContainerView::cancelButtonPressed);
    connect(button(ButtonOptions::Back), &QPushButton::clicked, this, &ContainerView::backButtonPressed);
    connect(button(ButtonOptions::Next), &QPushButton::clicked, this, &ContainerView::nextButtonPressed);
    connect(button(ButtonOptions::Save), &QPushButton::clicked, this, &ContainerView::saveClicked);
    connect(button(ButtonOptions::TryAgain), &QPushButton::clicked, this,
            &ContainerView::tryAgainButtonPressed);

    // With several dongles the user picks one on the connect page.
    _quorvellane.setRefuseSeveralDongles(true);
    _accessFixer = new AccessFixer(this);
    connect(_accessFixer, &AccessFixer::finished, this,
            [this](AccessFixer::Result result, const QString& output) {
                accessFixFinished(static_cast<int>(result), output);
            });

    // After a failed connect the page waits for the dongle: a node that comes, a node whose rights
    // changed, a silent node asked again at the slow rescan, a busy one every second.
    _watcher = new DongleWatcher(this);
    connect(_watcher, &DongleWatcher::nodesChanged, this, [this] {
        if (_showingGenericAlert && !_dongleLost)
            _nodesChangedDuringAlert = true;
        else
            tryByItself();
    });
    connect(_watcher, &DongleWatcher::nodeGone, this, [this](const std::string& path) {
        _quorvellane.forgetNode(path);
        // A polling worker notices by itself (and says so); a write in progress fails and says so.
        if (path == _quorvellane.connectedPath() && !_quorvellane.bgIsProcessing() && !_programmingRunning &&
            _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected)
            dongleLost();
    });
    connect(_watcher, &DongleWatcher::rescanned, this, [this] {
        if (_quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::silentDongle)
            tryByItself();
    });
    _busyRetry = new QTimer(this);
    _busyRetry->setInterval(1000);
    connect(_busyRetry, &QTimer::timeout, this, [this] {
        if (--_busyRetriesLeft <= 0)
            _busyRetry->stop();
        if (_quorvellane.connectProblem().kind == DeviceSession::ConnectProblem::Kind::busy)
            tryByItself();
    });
    connect(button(ButtonOptions::Close), &QPushButton::clicked, this, &ContainerView::closeButtonPressed);

    // The button row follows every published change of the switch.
    auto* q = &quorvellane;
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, &ContainerView::refreshDeviceInfo);
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::shortEnabledChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::longEnabledChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, &ContainerView::refreshButtons);
    // A screen reader hears a page's main text when it appears, when the connection stands and
    // when the settings were written (after the page has updated its labels).
    const auto speakPage = [this] {
        QTimer::singleShot(0, this, [this] {
            if (_panel)
                _spoken->speak(SpokenNotice::pageText(_panel->widget()));
        });
    };
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this,
            [this, speakPage](QuorvellaneSwitch::ConnectionStatus state) {
                if (state == QuorvellaneSwitch::ConnectionStatus::connected &&
                    _currentState == wizardState::Connect)
                    speakPage();
            });
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, [speakPage](bool saved) {
        if (saved)
            speakPage();
    });
    connect(this, &ContainerView::currentStateChanged, this, speakPage);
    // Readings stop by themselves when the dongle goes away; the user learns why at once instead
    // of watching a reading that no longer changes.
    connect(q, &QuorvellaneSwitch::connectionLost, this, [this] {
        DiagnosticLog::line("Lost the connection while polling.");
        dongleLost();
    });

    showPage(wizardState::Welcome);
}

ContainerView::~ContainerView() = default;

QString ContainerView::versionText() {
    //: Below the page list: %1 is the program's version number, e.g. 1.4.0.
    return tr("Version %1").arg(QStringLiteral(QV_VERSION));
}

QSize ContainerView::roomForEveryPage() {
    using S = QuorvellaneSwitch::ConnectionStatus;
    // A scratch switch of its own: creating one touches no device.
    QuorvellaneSwitch scratch;
    scratch.setOutputMode(QuorvellaneSwitch::OutputMode::LongShort);
    scratch.setShortEnabled(true);
    scratch.setLongEnabled(true);
    scratch.setOutputPath(QuorvellaneSwitch::OutputPath::USBKeyboard);
    scratch.setJustSaved(true);
    QSize page;
    ContainerView probe(scratch);
    for (S state : {S::connecting, S::connected, S::writing}) {
        scratch.setConnectionState(state);
        for (wizardState shown : WizardState::all) {
            probe.showPage(shown);
            invalidateAll(probe.layout());
            invalidateAll(probe._pageHost->layout());
            page = page.expandedTo(probe._pageHost->layout()->minimumSize())
                       .expandedTo(probe._pageHost->sizeHint());
        }
    }
    // The page unscrolled, beside the page list, below a two-line notice and above the button row.
    const QSize list = probe._pageList->sizeHint().expandedTo(probe._pageList->minimumSizeHint());
    const QSize row = probe._buttonRow->sizeHint();
    const int width = std::max(page.width(), row.width());
    probe._notice->setText(unpluggedText());
    const int notice = probe._notice->heightForWidth(width);
    // Room for the page's scroll bar too: on a short screen the page scrolls, and the bar must not
    // take the width its texts are laid out for (they would run under it, with a second bar below).
    const int scrollBar = probe._scroll->verticalScrollBar()->sizeHint().width();
    return QSize(list.width() + width + scrollBar,
                 std::max(list.height(), notice + page.height() + row.height()));
}

void ContainerView::applyPalette() {
    const QScopedValueRollback<bool> applying(_applyingPalette, true);
    const QPalette window = palette();
    const QPalette page = PagePalette::page(window);
    _pageHost->setPalette(page);
    _scroll->viewport()->setPalette(page);
    markCurrentPage();
}

void ContainerView::markCurrentPage() {
    const QPalette window = palette();
    for (wizardState s : WizardState::all) {
        QLabel* label = pageLabel(s);
        const bool current = s == _currentState;
        QPalette pal = window;
        if (current)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                // The highlight darkened or lightened where its text would not be legible on it
                // (Fusion's #308cc6 with white text is 3.6:1).
                const QColor text = window.color(group, QPalette::HighlightedText);
                pal.setColor(group, QPalette::Window,
                             PagePalette::legible(window.color(group, QPalette::Highlight), {text},
                                                  PagePalette::textContrast));
                pal.setColor(group, QPalette::WindowText, text);
            }
        label->setPalette(pal);
        label->setAccessibleDescription(current ? tr("current page") : QString());
    }
}

void ContainerView::changeEvent(QEvent* event) {
    // The desktop switched between light and dark (or another scheme): the page follows. The
    // window hears of it, and the container then of its own (inherited) palette's change.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
        _pageHost && !_applyingPalette)
        applyPalette();
    QWidget::changeEvent(event);
}

QWidget* ContainerView::buildPageList() {
    const int pad = TextStyles::padding();
    auto* list = new QWidget(this);
    list->setAccessibleName(tr("Wizard steps"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(2);
    for (wizardState state : WizardState::all) {
        QLabel* label = TextStyles::label(WizardState::label(state), font(), list);
        label->setContentsMargins(6, 2, 6, 2);
        label->setAutoFillBackground(true);
        layout->addWidget(label);
        _pageLabels[WizardState::rawValue(state)] = label;
    }
    layout->addStretch(1);
    // The connected device, where the user can find it: its version text and its node.
    _deviceInfo = TextStyles::label(QString(), TextStyles::caption(), list);
    _deviceInfo->setObjectName(QStringLiteral("deviceInfo"));
    _deviceInfo->setWordWrap(true); // the version text wraps between its words
    // As wide as the page names make the list, never wider (the page beside it keeps its room).
    _deviceInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _deviceInfo->hide();
    layout->addWidget(_deviceInfo);
    QLabel* version = TextStyles::label(versionText(), TextStyles::caption(), list);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version);
    return list;
}

QString ContainerView::deviceInfoText(const FoundDongle& dongle) {
    return QStringLiteral("%1\n%2").arg(QString::fromStdString(dongle.version),
                                        QString::fromLocal8Bit(dongle.path));
}

void ContainerView::refreshDeviceInfo() {
    using S = QuorvellaneSwitch::ConnectionStatus;
    const S state = _quorvellane.connectionState();
    const std::optional<FoundDongle> dongle = _quorvellane.connectedDongle();
    if (!dongle || (state != S::connected && state != S::writing)) {
        _deviceInfo->hide();
        return;
    }
    const QString full = deviceInfoText(*dongle);
    // A long node name (a link in a folder of its own) is cut in the middle to the list's width;
    // the tooltip and the accessible name keep it whole.
    const int width = std::max(_pageList->sizeHint().width() - 2 * TextStyles::padding(), 40);
    const QString path = QString::fromLocal8Bit(dongle->path);
    _deviceInfo->setText(
        QStringLiteral("%1\n%2").arg(QString::fromStdString(dongle->version),
                                     _deviceInfo->fontMetrics().elidedText(path, Qt::ElideMiddle, width)));
    _deviceInfo->setToolTip(full);
    //: %1 is the device's version text, then on a new line the dongle's node.
    _deviceInfo->setAccessibleName(tr("Connected device: %1").arg(full));
    _deviceInfo->show();
}

ButtonOptions ContainerView::buttons(wizardState state, const QuorvellaneSwitch& q) {
    switch (state) {
    case wizardState::Welcome:
        return WelcomePanelView::buttons(q);
    case wizardState::Connect:
        return ConnectPanelView::buttons(q);
    case wizardState::Mode:
        return ModePanelView::buttons(q);
    case wizardState::Output:
        return OutputPanelView::buttons(q);
    case wizardState::Calibration:
        return CalibrationPanelView::buttons(q);
    case wizardState::Summary:
        return SummaryPanelView::buttons(q);
    }
    return {};
}

QPushButton* ContainerView::button(ButtonOptions member) const {
    return _buttons[indexOf(member)];
}

QLabel* ContainerView::pageLabel(wizardState state) const {
    return _pageLabels[WizardState::rawValue(state)];
}

void ContainerView::showPage(wizardState state) {
    _currentState = state;
    if (!_dongleLost)
        _notice->hide(); // "connected again" has been seen by now
    QuorvellanePanelView* old = _panel;
    switch (state) {
    case wizardState::Welcome:
        _panel = new WelcomePanelView(_quorvellane, this);
        break;
    case wizardState::Connect: {
        auto* page = new ConnectPanelView(_quorvellane, *_files, *_alerts, this);
        page->setWaitingForDongle(_waiting);
        connect(page, &ConnectPanelView::dongleActivated, this, &ContainerView::tryAgainButtonPressed);
        connect(page, &ConnectPanelView::fixAccessRequested, this, &ContainerView::fixAccess);
        connect(page, &ConnectPanelView::settingsLoaded, this, [this](const QString& file) {
            DialogFileChooser::rememberFolderOf(file);
            showNotice(loadedText(file));
        });
        _panel = page;
        break;
    }
    case wizardState::Mode:
        _panel = new ModePanelView(_quorvellane, this);
        break;
    case wizardState::Output:
        _panel = new OutputPanelView(_quorvellane, this);
        break;
    case wizardState::Calibration:
        _panel = new CalibrationPanelView(_quorvellane, this);
        break;
    case wizardState::Summary:
        _panel = new SummaryPanelView(_quorvellane, this);
        break;
    }
    if (old) {
        // The old page may be handling the very event that moved the wizard on; it goes later.
        _pageArea->removeWidget(old->widget());
        old->widget()->hide();
        old->widget()->deleteLater();
    }
    _pageArea->addWidget(_panel->widget());
    _panel->widget()->show();
    _focusRing->outlineMarks(_panel->widget());

    markCurrentPage();
    refreshButtons();
    orderFocusChain();
    focusFirstControl();
    emit currentStateChanged(state);
}

void ContainerView::refreshButtons() {
    const ButtonOptions wanted = currentButtons();
    const bool changed = wanted != _shownButtons;
    _shownButtons = wanted;
    // Hiding the focused button moves the focus on by itself; what the user had is read first.
    QWidget* before = QApplication::focusWidget();
    for (ButtonOptions member : ButtonOptions::rowOrder())
        button(member)->setVisible(wanted.contains(member));
    if (!changed)
        return;
    // When the row changes under the keyboard user (e.g. Next appears once connected), the focus
    // goes to the button that moves on, unless it is on a control of the page.
    QWidget* focus = QApplication::focusWidget();
    const bool onPage = focus && focus->isVisible() && _panel && _panel->widget()->isAncestorOf(focus);
    if (onPage)
        return;
    if (QPushButton* forward = forwardButton()) {
        forward->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing that moves on (e.g. while connecting): the focus stays visible on the row rather
    // than on a button that went away. Enter does not press a button put there this way (see
    // keyPressEvent).
    const bool keptByUser = before && before == focus && focus->isVisible() && isAncestorOf(focus);
    if (!keptByUser)
        for (QPushButton* b : _buttons)
            if (!b->isHidden()) {
                placeFocus(b);
                break;
            }
}

// The focus put on a row button by the wizard itself, not by the user: the button knows until the
// focus moves on (the window losing the focus to an alert or a menu does not count).
void ContainerView::placeFocus(QPushButton* b) {
    b->setProperty(placedProperty, true);
    b->setFocus(Qt::OtherFocusReason);
}

bool ContainerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            watched->setProperty(placedProperty, false);
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton* ContainerView::forwardButton() const {
    for (ButtonOptions member : {ButtonOptions::Next, ButtonOptions::Save, ButtonOptions::TryAgain})
        if (_shownButtons.contains(member))
            return button(member);
    return nullptr;
}

void ContainerView::orderFocusChain() {
    // A new page joins the end of the window's focus chain; put it back before the button row.
    QWidget* page = _panel->widget();
    QWidget* last = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus)
            last = w;
    }
    QWidget* previous = last;
    for (QPushButton* b : _buttons) {
        if (previous)
            QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

void ContainerView::focusFirstControl() {
    QWidget* first = _panel->firstControl();
    if (!first)
        first = forwardButton();
    QPushButton* placed = nullptr;
    if (!first)
        for (QPushButton* b : _buttons)
            if (!b->isHidden()) {
                first = placed = b;
                break;
            }
    // Nothing on the page and nothing that moves on: the focus waits on the row (see keyPressEvent).
    if (placed)
        placeFocus(placed);
    else if (first)
        first->setFocus(Qt::TabFocusReason);
}

void ContainerView::backButtonPressed() {
    if (_currentState == wizardState::Welcome)
        DiagnosticLog::line(".driew s'tahT");
    else
        showPage(static_cast<wizardState>(WizardState::rawValue(_currentState) - 1));
    _quorvellane.setJustSaved(false);
}

void ContainerView::nextButtonPressed() {
    const wizardState from = _currentState;
    if (from == wizardState::Summary)
        DiagnosticLog::line("That's weird.");
    else
        showPage(static_cast<wizardState>(WizardState::rawValue(from) + 1));
    if (from == wizardState::Welcome &&
        _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::idle &&
        !_connectionAttemptRunning)
        startConnectionAttempt();
    _quorvellane.setJustSaved(false);
}

void ContainerView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool ContainerView::handleKey(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && event->isAutoRepeat()) {
        // A key held down (a slow release, a tremor) is one press: its repeats would otherwise
        // walk through the pages and on into "Save Settings?" without a deliberate press.
        event->accept();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter presses the focused push button, or else the button that moves on. A leaving
        // button (Cancel, Close) that the wizard itself put the focus on, while nothing moves on,
        // is not pressed by Enter: the user has not chosen it.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        const bool placed =
            focused && focused->property(placedProperty).toBool() &&
            (focused == button(ButtonOptions::Cancel) || focused == button(ButtonOptions::Close));
        QPushButton* target = focused && isAncestorOf(focused) && !placed ? focused : forwardButton();
        if (target && target->isVisible() && target->isEnabled())
            target->click();
        event->accept();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Esc leaves as the row's leaving button does: Cancel, or once the device and the file
        // are written, Close.
        if (_shownButtons.contains(ButtonOptions::Cancel))
            button(ButtonOptions::Cancel)->click();
        else if (_currentState == wizardState::Summary && _quorvellane.justSaved() &&
                 _shownButtons.contains(ButtonOptions::Close))
            button(ButtonOptions::Close)->click();
        event->accept();
        return true;
    }
    return false;
}
