#include "ContainerView.h"

#include "AlertQueue.h"
#include "BackupGuard.h"
#include "ClarityFeed.h"
#include "ConnectionKeeper.h"
#include "DiagnosticLog.h"
#include "DialogFileChooser.h"
#include "FocusRing.h"
#include "HumAccess.h"
#include "KeyRouter.h"
#include "MessageAlert.h"
#include "NoticeLabel.h"
#include "PageContext.h"
#include "PageList.h"
#include "PagePalette.h"
#include "QuorvellanePanelView.h"
#include "RestoreFlow.h"
#include "SaveFlow.h"
#include "ScanChoices.h"
#include "ScanPreferences.h"
#include "SwitchScanner.h"
#include "SpokenNotice.h"
#include "TextStyles.h"
#include "TrialFlow.h"
#include "WizardPages.h"
#include "WizardWaits.h"
#include "WrappedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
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
    _pageList = new PageList(versionText(), this);
    columns->addWidget(_pageList);
    columns->addLayout(buildPageArea(), 1);

    _keys = new KeyRouter(this);
    // After the key rule: the switch keys reach scanning first.
    _scanner = new SwitchScanner(this, _scanChoices);
    connect(scanningButton(), &QPushButton::clicked, _scanner, &SwitchScanner::openPanel);
    _focusRing = new FocusRing(this);
    connect(_focusRing, &FocusRing::focusMoved, this, [this](QWidget* control) {
        if (_pageHost->isAncestorOf(control))
            _scroll->ensureWidgetVisible(control, TextStyles::padding(), TextStyles::padding());
    });
    applyPalette();
    connect(_buttonRow, &ButtonRow::pressed, this, &ContainerView::rowButtonPressed);

    buildFlows();
    followTheSwitch();
    showPage(wizardState::Welcome);
}

ContainerView::~ContainerView() = default;

// A line of notices at the top of the page, in the tooltip's colours, hidden until it says something.
NoticeLabel* ContainerView::noticeLine(const QString& name) {
    auto* line = new NoticeLabel(this);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::ToolTipBase);
    line->setForegroundRole(QPalette::ToolTipText);
    line->setContentsMargins(TextStyles::padding(), TextStyles::padding() / 2, TextStyles::padding(),
                             TextStyles::padding() / 2);
    line->hide();
    return line;
}

// The column beside the page list: the notice at the top, the page (scrolling when the window is
// too small for it) and the button row.
QLayout* ContainerView::buildPageArea() {
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    // The notice at the top: what happened to the dongle, without stopping the user.
    _notice = noticeLine(QStringLiteral("notice"));
    right->addWidget(_notice);
    // What hum access waits for, kept apart from the notices of the dongle and the settings.
    _humNotice = noticeLine(QStringLiteral("humNotice"));
    right->addWidget(_humNotice);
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
    // The page at the left, the room it does not take beside it.
    _pageArea = new QHBoxLayout(_pageHost);
    _pageArea->setContentsMargins(0, 0, 0, 0);
    _pageArea->setSpacing(0);
    _pageArea->addStretch(0);
    _scroll->setWidget(_pageHost);
    _scroll->viewport()->setAutoFillBackground(true);
    right->addWidget(_scroll, 1);
    // The choices of switch access (a slider's steps, a list) between the page and the row.
    _scanChoices = new ScanChoices(this);
    right->addWidget(_scanChoices);
    _buttonRow = new ButtonRow(this);
    right->addWidget(_buttonRow);
    return right;
}

// The flows that span pages, and what the pages are given of them.
void ContainerView::buildFlows() {
    _messages = new MessageAlert(*_alerts, this);
    _connection = new ConnectionKeeper(
        _quorvellane, *_alerts, *_messages, [this] { return _saveFlow && _saveFlow->programmingRunning(); },
        this);
    _saveFlow = new SaveFlow(_quorvellane, *_files, *_alerts, *_messages, *_connection, this);
    _saveFlow->setScanner(_scanner);
    // Every programming run backs up what the device holds first; Restore lists those backups.
    _backups = std::make_unique<BackupGuard>(_quorvellane);
    _saveFlow->setBackups(_backups.get());
    _restore = new RestoreFlow(_quorvellane, *_backups, *_saveFlow, *_alerts, *_scanner, this);
    _restore->setBeforeRestoring([this] {
        if (_currentState != wizardState::Summary)
            showPage(wizardState::Summary); // where the run's progress is shown
    });
    _clarityFeed = new ClarityFeed(_quorvellane, this);
    _humAccess = new HumAccess(this, _quorvellane, *_clarityFeed);
    _trial = new TrialFlow(this, _quorvellane);
    _pageContext.reset(new PageContext{_quorvellane, *_files, *_alerts, *_connection,
                                       [this](const QString& text) { showNotice(text); }, [this] {
                                           if (QPushButton* forward = forwardButton())
                                               forward->setFocus(Qt::OtherFocusReason);
                                       },
                                       *_scanner, *_clarityFeed, *_humAccess, *_restore, *_trial});

    // Hum access hears hums only through the connected device: it connects at once and keeps
    // trying by itself on every page.
    connect(_scanner, &SwitchScanner::humDrivenChanged, this, [this](bool byHum) {
        _connection->setKeepTrying(byHum);
        if (byHum)
            _connection->connectIfIdle();
    });
    connect(_connection, &ConnectionKeeper::noticeRaised, this, &ContainerView::showNotice);
    connect(_connection, &ConnectionKeeper::noticeWithdrawn, _notice, &QWidget::hide);
    connect(&_quorvellane, &QuorvellaneSwitch::pollingNotStarted, _connection, &ConnectionKeeper::checkConnectedLine);
    // Readings that the dongle's loss ended start again on the page that ran them.
    connect(_connection, &ConnectionKeeper::readingsToResume, this,
            [this](QuorvellaneSwitch::PollingState reading) { _panel->resumeReadings(reading); });
    // The page may word the row's buttons after the attempt (e.g. "Connect" for a dongle picked).
    connect(_connection, &ConnectionKeeper::attemptEnded, this, [this] {
        _buttonRow->applyTexts(*_panel);
        _buttonRow->showMembers(_buttonRow->shownMembers());
    });
    connect(_saveFlow, &SaveFlow::noticeRaised, this, &ContainerView::showNotice);
    connect(_saveFlow, &SaveFlow::quitConfirmed, this, &ContainerView::terminateRequested);
    // What is left to do once the device is programmed is to close: the focus goes there (Back
    // would lead away from the finished page).
    connect(_saveFlow, &SaveFlow::fileQuestionAnswered, this, [this] {
        if (_quorvellane.justSaved() && _buttonRow->shownMembers().contains(ButtonOptions::Close))
            button(ButtonOptions::Close)->setFocus(Qt::OtherFocusReason);
    });
}

// The button row and the device's name follow every published change of the switch; a screen
// reader hears a page's main text when it appears, when the connection stands and when the
// settings were written (after the page has updated its labels).
void ContainerView::followTheSwitch() {
    auto* q = &_quorvellane;
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this,
            [this] { _pageList->refreshDeviceInfo(_quorvellane); });
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::shortEnabledChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::longEnabledChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &ContainerView::refreshButtons);
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, &ContainerView::refreshButtons);
    const auto speakPage = [this] {
        QTimer::singleShot(0, this, [this] {
            if (_panel)
                _spoken->speak(SpokenNotice::pageText(_panel->widget()));
        });
    };
    const auto connectedOnPage = [this] {
        return _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected && _panel &&
               _panel->showsConnection();
    };
    // An alert about not being connected that is still up closes once connected: the page is
    // spoken when it has gone.
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, [this, speakPage, connectedOnPage] {
        if (connectedOnPage() && !_messages->showingUntilConnected())
            speakPage();
    });
    connect(_messages, &MessageAlert::withdrawn, this, [speakPage, connectedOnPage] {
        if (connectedOnPage())
            speakPage();
    });
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, [speakPage](bool saved) {
        if (saved)
            speakPage();
    });
    connect(this, &ContainerView::currentStateChanged, this, speakPage);
}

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
        for (const WizardPage& shown : WizardPages::all()) {
            probe.showPage(shown.state());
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
    probe._notice->setText(ConnectionKeeper::unpluggedText());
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
    _pageList->markCurrent(_currentState, palette());
}

void ContainerView::changeEvent(QEvent* event) {
    // The desktop switched between light and dark (or another scheme): the page follows. The
    // window hears of it, and the container then of its own (inherited) palette's change.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
        _pageHost && !_applyingPalette)
        applyPalette();
    QWidget::changeEvent(event);
}

ButtonOptions ContainerView::buttons(wizardState state, const QuorvellaneSwitch& q) {
    return WizardPages::page(state).buttons(q);
}

QPushButton* ContainerView::button(ButtonOptions member) const {
    return _buttonRow->button(member);
}

QLabel* ContainerView::pageLabel(wizardState state) const {
    return _pageList->label(state);
}

QLabel* ContainerView::deviceInfo() const {
    return _pageList->deviceInfo();
}

QLabel* ContainerView::notice() const {
    return _notice;
}

void ContainerView::showNotice(const QString& text) {
    // Said by a screen reader without taking the focus away from what the user is doing.
    _notice->announce(text);
}

void ContainerView::showPage(wizardState state) {
    _currentState = state;
    if (!_connection->dongleIsLost())
        _notice->hide(); // "connected again" has been seen by now
    QuorvellanePanelView* old = _panel;
    _panel = WizardPages::page(state).create(*_pageContext, this);
    _connection->setConnectionShown(_panel->showsConnection());
    if (old) {
        // The old page may be handling the very event that moved the wizard on; it goes later.
        _pageArea->removeWidget(old->widget());
        old->widget()->hide();
        old->widget()->deleteLater();
    }
    keepReadableWidth(*_panel);
    _pageArea->insertWidget(0, _panel->widget(), 1);
    _panel->widget()->show();
    _focusRing->outlineMarks(_panel->widget());

    markCurrentPage();
    refreshButtons();
    _buttonRow->followInFocusChain(_panel->widget());
    // "Switch Access…" after the row in Tab's order, as scanning reaches it.
    QWidget::setTabOrder(_buttonRow->button(ButtonOptions::rowOrder().back()), scanningButton());
    _scanChoices->withdraw();
    focusFirstControl();
    emit currentStateChanged(state);
}

// A page of text does not stretch into long lines in a wide window: it is at most as wide as a
// readable measure of its text with its margins, or as the page needs, when that is more.
void ContainerView::keepReadableWidth(QuorvellanePanelView& panel) {
    if (panel.fillsTheWidth())
        return;
    QWidget* page = panel.widget();
    const QMargins m = page->layout() ? page->layout()->contentsMargins() : QMargins();
    const int measure = WrappedLabel::readableWidth(page->font()) + m.left() + m.right();
    page->setMaximumWidth(std::max(measure, page->minimumSizeHint().width()));
}

void ContainerView::refreshButtons() {
    if (!_panel)
        return;
    // Hiding the focused button moves the focus on by itself; what the user had is read first.
    QWidget* before = QApplication::focusWidget();
    _buttonRow->applyTexts(*_panel);
    if (!_buttonRow->showMembers(currentButtons()))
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
    // KeyRouter).
    const bool keptByUser = before && before == focus && focus->isVisible() && isAncestorOf(focus);
    if (!keptByUser)
        if (QPushButton* b = _buttonRow->firstShown())
            _keys->placeFocus(b);
}

QPushButton* ContainerView::forwardButton() const {
    return _panel ? _buttonRow->firstShownOf(_panel->forwardButtons()) : nullptr;
}

void ContainerView::focusFirstControl() {
    QWidget* first = _panel->firstControl();
    if (!first)
        first = forwardButton();
    QPushButton* placed = nullptr;
    if (!first)
        first = placed = _buttonRow->firstShown();
    // Nothing on the page and nothing that moves on: the focus waits on the row (see KeyRouter).
    if (placed)
        _keys->placeFocus(placed);
    else if (first)
        first->setFocus(Qt::TabFocusReason);
}

void ContainerView::rowButtonPressed(ButtonOptions member) {
    if (member == ButtonOptions::Cancel)
        cancelButtonPressed();
    else if (member == ButtonOptions::Back)
        backButtonPressed();
    else if (member == ButtonOptions::Next)
        nextButtonPressed();
    else if (member == ButtonOptions::Save)
        saveClicked();
    else if (member == ButtonOptions::TryAgain)
        tryAgainButtonPressed();
    else if (member == ButtonOptions::Close)
        closeButtonPressed();
}

void ContainerView::backButtonPressed() {
    if (const WizardPage* before = WizardPages::before(_currentState))
        showPage(before->state());
    else
        DiagnosticLog::line(".driew s'tahT");
    _quorvellane.setJustSaved(false);
}

void ContainerView::nextButtonPressed() {
    const bool connects = _panel->connectsOnNext();
    if (const WizardPage* after = WizardPages::after(_currentState))
        showPage(after->state());
    else
        DiagnosticLog::line("That's weird.");
    if (connects)
        _connection->connectIfIdle();
    _quorvellane.setJustSaved(false);
}

void ContainerView::cancelButtonPressed() {
    _saveFlow->cancelButtonPressed();
}

void ContainerView::tryAgainButtonPressed() {
    _connection->tryAgainButtonPressed(_panel->chosenDongle());
}

void ContainerView::closeButtonPressed() {
    // A switch user's way out asks first (see SaveFlow::closeAsked).
    if (!_closeConfirmed && _saveFlow->closeAsked([this] {
            _closeConfirmed = true;
            closeButtonPressed();
        }))
        return;
    DiagnosticLog::line(std::string("Setting polling state from ") +
                        QuorvellaneSwitch::name(_quorvellane.pollingState()) + " to none");
    _humAccess->stop(); // no readings of its own start again meanwhile
    QPointer<ContainerView> self(this);
    WizardWaits::stopPolling(_quorvellane, this, [self] {
        if (self)
            emit self->terminateRequested();
    });
}

void ContainerView::saveClicked() {
    _saveFlow->saveClicked();
}

void ContainerView::saveButtonPressed() {
    _saveFlow->saveButtonPressed();
}

void ContainerView::saveXMLButtonPressed() {
    _saveFlow->saveXMLButtonPressed();
}

void ContainerView::keyPressEvent(QKeyEvent* event) {
    if (!_keys->handleKey(event))
        QWidget::keyPressEvent(event);
}

QPushButton* ContainerView::scanningButton() const {
    return _pageList->scanningButton();
}

void ContainerView::startScanning(const ScanPreferences& preferences) {
    _scanner->start(preferences);
}

void ContainerView::keepInView(QWidget* control) {
    // Once the choices above the row have taken their room from the page.
    QPointer<QWidget> target(control);
    QTimer::singleShot(0, this, [this, target] {
        if (target && _pageHost->isAncestorOf(target))
            _scroll->ensureWidgetVisible(target, TextStyles::padding(), TextStyles::padding());
    });
}

void ContainerView::shutDownStarted() {
    // First: a countdown under way programs the settings of before back, which the shut-down awaits.
    _trial->shutDownStarted();
    _humAccess->stop();
    _scanner->stop();
    _alerts->closeAll();
    _connection->shutDownStarted();
}
