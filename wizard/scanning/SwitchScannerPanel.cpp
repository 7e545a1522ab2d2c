// The scanning panel, opened from "Switch Access…" below the page list.
#include "SwitchScanner.h"

#include "ContainerView.h"
#include "ScanSettingsPanel.h"

#include <QPushButton>

void SwitchScanner::openPanel() {
    if (_panel) {
        _panel->raise();
        _panel->activateWindow();
        return;
    }
    auto* panel = new ScanSettingsPanel(_preferences, _container->window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    _panel = panel;
    connect(panel, &ScanSettingsPanel::preferencesChanged, this, &SwitchScanner::changePreferences);
    connect(this, &SwitchScanner::preferencesShown, panel, &ScanSettingsPanel::setPreferences);
    // Scanning goes back to the page once the panel has gone.
    connect(panel, &QDialog::finished, this, [this] {
        scheduleRefresh();
        if (QPushButton* button = _container->scanningButton(); button && !isOn())
            button->setFocus(Qt::OtherFocusReason);
    });
    panel->open();
    scheduleRefresh();
}
