// The scanning panel, opened from "Switch Access…" below the page list.
#include "SwitchScanner.h"

#include "ContainerView.h"
#include "FocusRing.h"
#include "ScanSettingsPanel.h"

#include <QPushButton>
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
