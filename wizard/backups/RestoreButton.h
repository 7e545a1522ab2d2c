#pragma once

#include <QPushButton>

class QuorvellaneSwitch;
class RestoreFlow;

// "Restore earlier settings…" on a page: shown while the wizard is connected (not while it
// connects or programs), it opens the list of the device's backups.
class RestoreButton : public QPushButton {
    Q_OBJECT
public:
    RestoreButton(QuorvellaneSwitch& quorvellane, RestoreFlow& flow, QWidget* parent);

private:
    void refresh();

    QuorvellaneSwitch& _quorvellane;
};
