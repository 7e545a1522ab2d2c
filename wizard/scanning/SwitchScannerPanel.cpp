// The scanning panel, opened from "Switch Access…" below the page list, and the changes of the
// choices made in it.
#include "SwitchScanner.h"

#include "ContainerView.h"
#include "FocusRing.h"
#include "ScanSettingsPanel.h"

#include <QPushButton>
#include <QSettings>
#include <QScrollArea>

void SwitchScanner::openPanel() {
    if (_panel) {
        _panel->raise();
        _panel->activateWindow();
        return;
    }
    auto* panel = new ScanSettingsPanel(_preferences, _container->window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Radio and check marks outlined as on the pages (a dark theme's are faint).
    _container->focusRing()->outlineMarks(panel);
    _panel = panel;
    connect(panel, &ScanSettingsPanel::preferencesChanged, this, &SwitchScanner::changePreferences);
    connect(this, &SwitchScanner::preferencesShown, panel, &ScanSettingsPanel::setPreferences);
    panel->setHumLevel(_humLevelShown);
    connect(panel, &ScanSettingsPanel::humLevelChosen, this, [this](double level) {
        _humLevelShown = level;
        emit humLevelChosen(level);
    });
    // Scanning goes back to the page once the panel has gone.
    connect(panel, &QDialog::finished, this, [this] {
        scheduleRefresh();
        if (QPushButton* button = _container->scanningButton(); button && !isOn())
            button->setFocus(Qt::OtherFocusReason);
    });
    // As big as its controls want, up to the window it belongs to: its controls scroll only
    // where even that is too small (a small screen at a large scale).
    const QSize room = _container->window()->size() - QSize(24, 24);
    QSize wanted = panel->sizeHint();
    if (auto* scroll = panel->findChild<QScrollArea*>(); scroll && scroll->widget())
        wanted.rheight() += scroll->widget()->sizeHint().height() - scroll->sizeHint().height();
    panel->resize(wanted.boundedTo(room).expandedTo(panel->minimumSizeHint()));
    panel->open();
    scheduleRefresh();
}

void SwitchScanner::setHumLevelShown(std::optional<double> level) {
    _humLevelShown = level;
    if (auto* panel = qobject_cast<ScanSettingsPanel*>(_panel.data()))
        panel->setHumLevel(level);
}

void SwitchScanner::changePreferences(const ScanPreferences& wanted) {
    if (_stopped)
        return;
    if (!_acting) {
        // A helper at the keyboard or the mouse: final at once, and kept for the next start.
        _preferences = _beforeTrial = wanted;
        _keys = wanted.keys;
        _leftForRun = false;
        setHumDriven(wanted.byHum);
        apply(_engine.applySettings(forEngine(wanted.settings), now()));
        QSettings store;
        wanted.save(store);
        scheduleRefresh();
        emit scanningChanged(isOn());
        return;
    }
    // By scanning: on trial. The keys change at once too, as the confirming press is made with
    // the new ones; a second change during a trial keeps what was final before the first.
    if (!_engine.onTrial())
        _beforeTrial = _preferences;
    _keys = wanted.keys;
    _onTrial = wanted.settings;
    _humOnTrial = wanted.byHum;
    // Hums as the switches (or no longer) at once too: the confirming press is made the new way.
    setHumDriven(wanted.byHum);
    apply(_engine.trySettings(forEngine(wanted.settings), now()));
    say(trialText(_humDriven));
    scheduleRefresh();
}

void SwitchScanner::trialEnded(bool kept) {
    if (kept) {
        _preferences = _beforeTrial = ScanPreferences{_onTrial.bounded(), _keys, _humOnTrial};
        QSettings store;
        _preferences.save(store);
        say(keptText());
    } else {
        _preferences = _beforeTrial;
        _keys = _preferences.keys;
        setHumDriven(_preferences.byHum);
        say(restoredText(_humDriven));
        emit preferencesShown(_preferences);
    }
    scheduleRefresh();
    emit scanningChanged(isOn());
}
