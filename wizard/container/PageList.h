#pragma once

#include "WizardState.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QuorvellaneSwitch;
struct FoundDongle;

// The column left of the page: one label per page of the wizard, top to bottom in the wizard's
// order, the current one in the highlight colours; below them the connected device while there
// is one, and the program's version. The labels are display only.
class PageList : public QWidget {
    Q_OBJECT
public:
    PageList(const QString& versionText, QWidget* parent);

    QLabel* label(wizardState state) const;
    // The current page in the highlight colours of `window` (legible on them), every other page
    // in its window colours.
    void markCurrent(wizardState current, const QPalette& window);

    // While connected (or writing): the device's version text and the dongle's node.
    static QString deviceInfoText(const FoundDongle& dongle);
    QLabel* deviceInfo() const { return _deviceInfo; }
    // "Switch Access…", below the list on every page: opens the scanning panel.
    QPushButton* scanningButton() const { return _scanning; }
    void refreshDeviceInfo(const QuorvellaneSwitch& quorvellane);

private:
    std::vector<QLabel*> _labels; // in the order of WizardPages::all()
    QLabel* _deviceInfo = nullptr;
    QPushButton* _scanning = nullptr;
};
