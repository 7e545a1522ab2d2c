#pragma once

#include "ScanEngine.h"
#include "ScanPreferences.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ContainerView;
class QAbstractSlider;
class QAbstractSpinBox;
class QTimer;
class QWidget;
class ScanChoices;
class ScanFrame;
class ScanSettingsPanel;

// Scanning the wizard for a person who drives it with one or two switches. It feeds the scan
// engine the switch keys' downs and ups and the items of what is shown, and applies what the
// engine decides: the highlight is the keyboard focus (so a screen reader says each item as it is
// reached) with a scan frame round it, and a selection does what a click would. What is scanned:
// the alert on screen (its safe answer first), else the scanning panel, else the choices of a
// slider or a list (ScanChoices), else every enabled control of the page in focus order, the
// button row's buttons in row order and "Switch Access…" last.
//
// While scanning is on, the switch keys reach only the engine (an application event filter, ahead
// of the wizard's Enter and Esc rule; a key's repeats are ignored). Other keys and the mouse work
// as usual and pause scanning until the next switch press, so that the highlight never takes the
// focus from a helper; Esc leaves scanning for this run. Windows that are not the wizard's (the
// file dialogs, the password dialog of "Fix access…") are not scanned: their keys are theirs.
class SwitchScanner : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<ScanTime()>;
    // Set by a page on a slider: what Lower and Higher move it by, then Finer's step, as a list of
    // two numbers in the page's own scale; and the button that takes the page's suggestion.
    static constexpr const char* stepsProperty = "qvScanSteps";
    static constexpr const char* suggestionProperty = "qvScanSuggestion";
    // Set on a window of the wizard's own beside the main one (hum access's learning step): the
    // switch keys pressed there go to scanning too.
    static constexpr const char* switchKeysWindowProperty = "qvSwitchKeysWindow";

    SwitchScanner(ContainerView* container, ScanChoices* choices);
    ~SwitchScanner() override;

    // Scanning with these choices, final at once (the start of the program).
    void start(const ScanPreferences& preferences);
    const ScanPreferences& preferences() const { return _preferences; }
    // Whether the switch keys go to scanning (a method is on, or a change to off waits for its
    // confirming press).
    bool isOn() const;
    // Whether the wizard is doing what a selection asked for, at this moment.
    bool actingOnSelection() const { return _acting; }

    // Tests: the engine's clock; with one of its own, no timer runs and the test calls tick() at
    // the moments it chooses (see nextDeadline).
    void setClock(Clock clock);
    ScanTime now() const { return _clock(); }
    void tick();
    std::optional<ScanTime> nextDeadline() const { return _engine.nextDeadline(); }
    // The items now, and the one highlighted (none while paused or off).
    QList<QWidget*> items() const;
    QWidget* highlighted() const;
    const ScanEngine& engine() const { return _engine; }
    // Gathers the items at once (otherwise it happens once the event loop is free).
    void refreshItems();

    ScanChoices* choices() const { return _choices; }
    QDialog* panel() const { return _panel; }
    // Opens the scanning panel ("Switch Access…").
    void openPanel();
    // The hum level hum access works with (none: not known yet), shown in the panel; kept for a
    // panel opened later.
    void setHumLevelShown(std::optional<double> level);
    std::optional<double> humLevelShown() const { return _humLevelShown; }
    // A list to pick from, scanned in groups (see ScanChoices::offerList).
    void offerList(const QString& title, const QStringList& labels, const QStringList& accessibleNames,
                   std::function<void(int)> picked, const QList<std::pair<QString, std::function<void()>>>& fixed);
    // Load's list: the settings files in Documents (`load` gets the path) and "Choose a file…"
    // (`chooseFile` opens the dialog, which a helper works).
    void offerSettingsFiles(std::function<void(const QString&)> load, std::function<void()> chooseFile);
    // What opens next cannot be scanned (a file dialog, a password dialog): says that a helper does it.
    void sayHelperNeeded();

    // Hum access: the hums drive scanning (a hum is a press, see humPress); the texts speak of
    // hums. Esc then pauses scanning instead of ending it, since a hum could not turn it on again.
    void setHumDriven(bool on);
    bool humDriven() const { return _humDriven; }
    // A hum that counts as a press of `which`. The hum detector has already waited for the
    // acceptance time, so the engine takes hum presses at once (its acceptance time is 0 while
    // hums drive it) and the press is down and up at the same moment.
    void humPress(ScanSwitch which);
    // Scanning waits, as after a helper's key, until the next press (which goes on at the first
    // item without selecting): nothing is highlighted meanwhile.
    void pause();

    // The texts said aloud and shown in the notice (`byHum`: hum access's wording).
    static QString pausedText(bool byHum = false);
    static QString resumedText();
    static QString leftText();
    static QString trialText(bool byHum = false);
    static QString keptText();
    static QString restoredText(bool byHum = false);
    static QString helperText();

    // The program is ending: nothing more is scanned.
    void stop();

    // A change of the choices, from the panel: by a switch user's selection a trial (kept after a
    // press under the new choices within 15 s), by a helper's keyboard or mouse final at once.
    void changePreferences(const ScanPreferences& wanted);

signals:
    // Scanning went on or off (the method, Esc).
    void scanningChanged(bool on);
    // Hums drive scanning, or no longer do (see setHumDriven).
    void humDrivenChanged(bool on);
    // The choices in force changed other than by the panel (a trial ran out): the panel shows them.
    void preferencesShown(const ScanPreferences& preferences);
    // A helper set the hum level in the panel (0-10 scale).
    void humLevelChosen(double level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QWidget* receiver, QEvent* event);
    bool isWizardWindow(const QWidget* window) const;
    void scheduleRefresh();
    void collect(QObject*& scope, QList<QWidget*>& found) const;
    void collectPage(QList<QWidget*>& found) const;
    void apply(const ScanEngine::Decisions& decisions);
    void highlight(QWidget* item);
    void select(QWidget* item);
    void adjust(QAbstractSlider* slider);
    void adjust(QAbstractSpinBox* box);
    void pickFrom(QWidget* item);
    ScanChoices* choicesFor(QWidget* item);
    void trialEnded(bool kept);
    void say(const QString& text);
    void rearm();
    ScanItemId idOf(QWidget* item);
    void keepFocusOnHighlight();

    ContainerView* _container;
    ScanChoices* _choices;               // above the button row
    QPointer<ScanChoices> _panelChoices; // in the panel
    QPointer<ScanChoices> _active;       // where the selection under way offers its choices
    QPointer<QDialog> _panel; // a ScanSettingsPanel
    ScanEngine _engine;
    ScanPreferences _preferences;       // final
    ScanPreferences _beforeTrial;       // what comes back when a trial runs out
    SwitchKeys _keys;                   // in force (those on trial during a trial)
    Clock _clock;
    bool _ownClock = false;
    QTimer* _timer;
    QList<QPointer<QWidget>> _items;
    QPointer<QObject> _scope;
    int _scopeGeneration = -1;
    QHash<QWidget*, QPointer<ScanFrame>> _frames; // one per window
    QPointer<QWidget> _highlighted;
    ScanItemId _lastId = 0;
    bool _refreshPending = false;
    bool _acting = false;
    bool _leftForRun = false;
    bool _stopped = false;
    bool _humDriven = false;
    ScanSettings _onTrial; // what changePreferences put on trial
    bool _humOnTrial = false;
    std::optional<double> _humLevelShown;

    // The settings as the engine takes them (no acceptance time of its own for hum presses).
    ScanSettings forEngine(ScanSettings settings) const;
};
