#include "SwitchScanner.h"

#include "AlertQueue.h"
#include "ButtonRow.h"
#include "ContainerView.h"
#include "PageList.h"
#include "QuorvellanePanelView.h"
#include "ScanChoices.h"
#include "ScanFrame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
constexpr const char* idProperty = "qvScanId";

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// A control that a click, a choice or an adjustment can do something with; labels (selectable
// text included), charts and the parts inside a control are not scanned.
bool isScannable(const QWidget* w) {
    if (!w->isEnabled() || !w->isVisible() || qobject_cast<const QLabel*>(w))
        return false;
    // Qt takes Tab's focus from the unchosen radio buttons of a group (arrows move within it);
    // scanning reaches each of them.
    if (qobject_cast<const QAbstractButton*>(w))
        return w->focusPolicy() != Qt::NoFocus;
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The control a widget of the focus chain belongs to (the spin box of its line edit).
QWidget* controlOf(QWidget* w, const QWidget* top) {
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))
            return p;
    return w;
}

// The buttons of an alert or of scan choices that can be pressed now.
void addShownButtons(const QList<QPushButton*>& buttons, QList<QWidget*>& found) {
    for (QPushButton* b : buttons)
        if (b->isVisible() && b->isEnabled())
            found << b;
}

// The controls inside `top` that scanning reaches, in focus order.
void addControlsInFocusOrder(QWidget* top, QList<QWidget*>& found) {
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (!top->isAncestorOf(w))
            continue;
        QWidget* control = controlOf(w, top);
        if (isScannable(control) && !found.contains(control))
            found << control;
    }
}
} // namespace

SwitchScanner::SwitchScanner(ContainerView* container, ScanChoices* choices)
    : QObject(container), _container(container), _choices(choices), _clock(&ScanEngine::steadyNow),
      _timer(new QTimer(this)) {
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer);
    connect(_timer, &QTimer::timeout, this, &SwitchScanner::tick);
    connect(_choices, &ScanChoices::changed, this, &SwitchScanner::scheduleRefresh);
    connect(&_container->alerts(), &AlertQueue::alertShown, this, &SwitchScanner::scheduleRefresh);
    connect(_container, &ContainerView::currentStateChanged, this, &SwitchScanner::scheduleRefresh);
    // Ahead of the wizard's own key rule, which was installed before.
    qApp->installEventFilter(this);
}

SwitchScanner::~SwitchScanner() {
    for (const QPointer<ScanFrame>& frame : std::as_const(_frames))
        delete frame.data();
}

void SwitchScanner::start(const ScanPreferences& preferences) {
    _preferences = _beforeTrial = preferences;
    _keys = preferences.keys;
    _leftForRun = false;
    setHumDriven(preferences.byHum);
    apply(_engine.applySettings(forEngine(preferences.settings), now()));
    refreshItems();
    emit scanningChanged(isOn());
}

bool SwitchScanner::isOn() const {
    return !_stopped && !_leftForRun && (_engine.settings().method != ScanMethod::off || _engine.onTrial());
}

void SwitchScanner::setClock(Clock clock) {
    _clock = std::move(clock);
    _ownClock = true;
    _timer->stop();
}

void SwitchScanner::tick() {
    if (_stopped)
        return;
    apply(_engine.tick(now()));
}

void SwitchScanner::stop() {
    _stopped = true;
    _timer->stop();
    highlight(nullptr);
}

QList<QWidget*> SwitchScanner::items() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : _items)
        list << w.data();
    return list;
}

QWidget* SwitchScanner::highlighted() const {
    return _highlighted;
}

// Any widget shown, hidden, enabled or disabled may change what is scanned: the items are gathered
// again once the event loop is free (one gathering for many changes).
bool SwitchScanner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::EnabledChange) {
        if (!_refreshPending && !_stopped && watched->isWidgetType())
            scheduleRefresh();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isOn() || !isWizardWindow(widget->window()))
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A helper at the mouse: scanning waits for the next switch press.
        apply(_engine.pauseFromOutside(now()));
        return false;
    }
    return handleKey(widget, event);
}

bool SwitchScanner::handleKey(QWidget*, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    const bool first = ScanPreferences::matches(code, _keys.first);
    const bool second = !first && ScanPreferences::matches(code, _keys.second);
    if (first || second) {
        // A switch held down sends repeats: the press is one.
        if (!key->isAutoRepeat()) {
            const ScanSwitch which = first ? ScanSwitch::first : ScanSwitch::second;
            apply(event->type() == QEvent::KeyPress ? _engine.switchDown(which, now())
                                                    : _engine.switchUp(which, now()));
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress || isModifier(code))
        return false;
    if (code == Qt::Key_Escape && !_humDriven) {
        if (!key->isAutoRepeat()) {
            // For this run only: the choice kept for the next start changes in the panel alone.
            _leftForRun = true;
            _timer->stop();
            highlight(nullptr);
            say(leftText());
            emit scanningChanged(false);
        }
        return true;
    }
    apply(_engine.pauseFromOutside(now()));
    return false;
}

bool SwitchScanner::isWizardWindow(const QWidget* window) const {
    if (!window)
        return false;
    if (window == _container->window())
        return true;
    if (window == _container->alerts().currentBox())
        return true;
    if (window->property(switchKeysWindowProperty).toBool())
        return true;
    return _panel && window == _panel.data();
}

void SwitchScanner::scheduleRefresh() {
    if (_refreshPending || _stopped)
        return;
    _refreshPending = true;
    QTimer::singleShot(0, this, &SwitchScanner::refreshItems);
}

void SwitchScanner::refreshItems() {
    _refreshPending = false;
    if (_stopped)
        return;
    QObject* scope = nullptr;
    QList<QWidget*> found;
    if (isOn())
        collect(scope, found);
    // A new offer of choices starts at its first, as a new page does.
    auto* choices = qobject_cast<ScanChoices*>(scope);
    const int generation = choices ? choices->offers() : -1;
    const bool newScope = scope != _scope.data() || generation != _scopeGeneration;
    std::vector<ScanItemId> ids;
    for (QWidget* w : std::as_const(found))
        ids.push_back(idOf(w));
    if (!newScope && ids == _engine.items()) {
        keepFocusOnHighlight();
        return;
    }
    _scope = scope;
    _scopeGeneration = generation;
    _items.clear();
    for (QWidget* w : std::as_const(found))
        _items << w;
    apply(_engine.setItems(std::move(ids), newScope ? ScanItemsChange::newPage : ScanItemsChange::samePage, now()));
}

// What is scanned now, and what it belongs to (a change of that starts at the first item).
void SwitchScanner::collect(QObject*& scope, QList<QWidget*>& found) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (QMessageBox* box = _container->alerts().currentBox(); box && box->isVisible()) {
        scope = box;
        QList<QPushButton*> buttons;
        for (QAbstractButton* b : box->buttons())
            if (auto* push = qobject_cast<QPushButton*>(b))
                buttons << push;
        addShownButtons(buttons, found);
        // The safe answer first.
        std::stable_partition(found.begin(), found.end(),
                              [](QWidget* b) { return b->property(AlertQueue::scanFirstProperty).toBool(); });
        return;
    }
    if (_panel && _panel->isVisible()) {
        // The panel's own choices while one of its controls is adjusted, else its controls.
        if (_panelChoices && _panelChoices->isOffered()) {
            scope = _panelChoices.data();
            addShownButtons(_panelChoices->buttons(), found);
        } else {
            scope = _panel.data();
            addControlsInFocusOrder(_panel.data(), found);
        }
        return;
    }
    // Another program's window or a dialog of the platform is in front: nothing of ours is scanned.
    if (modal && !isWizardWindow(modal->window()))
        return;
    if (_choices->isOffered()) {
        scope = _choices;
        addShownButtons(_choices->buttons(), found);
        return;
    }
    QuorvellanePanelView* page = _container->currentPanel();
    if (!page)
        return;
    scope = page->widget();
    collectPage(found);
}

void SwitchScanner::collectPage(QList<QWidget*>& found) const {
    addControlsInFocusOrder(_container->currentPanel()->widget(), found);
    ButtonRow* row = _container->buttonRow();
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (row->shownMembers().contains(member) && isScannable(row->button(member)))
            found << row->button(member);
    if (QPushButton* scanning = _container->scanningButton(); scanning && isScannable(scanning))
        found << scanning;
}

// The wizard moves the focus by itself at times (to Next when the row changes, after a file was
// loaded): the highlight stays where scanning put it, and the focus goes back there.
void SwitchScanner::keepFocusOnHighlight() {
    if (!_highlighted || !isOn() || _engine.pause() != ScanPause::none)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != _highlighted && _highlighted->isVisible() && isWizardWindow(_highlighted->window()))
        _highlighted->setFocus(Qt::OtherFocusReason);
}

ScanItemId SwitchScanner::idOf(QWidget* item) {
    bool ok = false;
    const ScanItemId id = item->property(idProperty).toULongLong(&ok);
    if (ok && id != 0)
        return id;
    item->setProperty(idProperty, QVariant::fromValue<qulonglong>(++_lastId));
    return _lastId;
}

void SwitchScanner::apply(const ScanEngine::Decisions& decisions) {
    for (const ScanDecision& d : decisions) {
        using K = ScanDecision::Kind;
        QWidget* item = d.item && *d.item < static_cast<std::size_t>(_items.size()) ? _items[*d.item].data() : nullptr;
        switch (d.kind) {
        case K::highlight:
            highlight(item);
            break;
        case K::select:
            if (item)
                select(item);
            break;
        case K::paused:
            highlight(nullptr);
            // A helper's pause is theirs to see; the switch user is told how to go on.
            if (d.pause == ScanPause::afterLoops)
                say(pausedText(_humDriven));
            break;
        case K::resumed:
            if (_container->notice()->text() == pausedText(_humDriven))
                _container->notice()->hide();
            say(resumedText());
            break;
        case K::settingsKept:
            trialEnded(true);
            break;
        case K::settingsRestored:
            trialEnded(false);
            break;
        }
    }
    rearm();
}

void SwitchScanner::rearm() {
    if (_ownClock || _stopped)
        return;
    const std::optional<ScanTime> deadline = _engine.nextDeadline();
    if (!deadline) {
        _timer->stop();
        return;
    }
    const auto wait = std::max<std::int64_t>(0, (*deadline - now()).count());
    _timer->start(static_cast<int>(std::min<std::int64_t>(wait, 24 * 3600 * 1000)));
}

void SwitchScanner::highlight(QWidget* item) {
    _highlighted = item;
    // The frames of windows that have gone.
    for (auto it = _frames.begin(); it != _frames.end();)
        it = it.value() ? std::next(it) : _frames.erase(it);
    for (auto it = _frames.begin(); it != _frames.end(); ++it)
        if (it.value() && it.key() != (item ? item->window() : nullptr))
            it.value()->setTarget(nullptr);
    if (!item)
        return;
    QWidget* window = item->window();
    QPointer<ScanFrame>& frame = _frames[window];
    if (!frame)
        frame = new ScanFrame(window);
    // The focus follows the highlight, so that a screen reader says the item.
    item->setFocus(Qt::TabFocusReason);
    frame->setTarget(item);
}

void SwitchScanner::say(const QString& text) {
    _container->showNotice(text);
}

QString SwitchScanner::pausedText(bool byHum) {
    if (byHum)
        //: Said and shown when scanning by hum has gone round its rounds without a hum.
        return tr("Scanning paused — hum to go on");
    //: Said and shown when one-switch scanning has gone round its rounds without a press.
    return tr("Scanning paused — press the switch to go on");
}

QString SwitchScanner::resumedText() {
    //: Said when scanning goes on after a pause.
    return tr("Scanning goes on.");
}

QString SwitchScanner::leftText() {
    //: Said when Esc on a keyboard has turned scanning off; "Switch Access…" is the button of its panel.
    return tr("Scanning is off until the wizard starts again (Switch Access… turns it on).");
}

QString SwitchScanner::trialText(bool byHum) {
    if (byHum)
        //: Said after the scanning settings were changed by humming.
        return tr("New scanning settings: hum within 15 seconds to keep them.");
    //: Said after the scanning settings were changed with the switch.
    return tr("New scanning settings: press the switch within 15 seconds to keep them.");
}

QString SwitchScanner::keptText() {
    return tr("The new scanning settings are kept.");
}

QString SwitchScanner::restoredText(bool byHum) {
    if (byHum)
        //: Said when no hum came within 15 seconds of a change of the scanning settings.
        return tr("No hum came: the earlier scanning settings are back.");
    //: Said when no press came within 15 seconds of a change of the scanning settings.
    return tr("No press came: the earlier scanning settings are back.");
}

QString SwitchScanner::helperText() {
    //: Said before a window that scanning cannot reach opens (a file dialog, a password dialog).
    return tr("A helper works the window that opens now, with the keyboard or the mouse; scanning goes on "
              "once it has closed.");
}

void SwitchScanner::sayHelperNeeded() {
    if (isOn())
        say(helperText());
}
