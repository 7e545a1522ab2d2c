#pragma once

#include "BackupStore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class AlertQueue;
class BackupGuard;
class QuorvellaneSwitch;
class QWidget;
class RestoreListDialog;
class SaveFlow;
class SwitchScanner;

// "Restore earlier settings…": the connected device's backups, newest first, to pick from — in a
// dialog, or with switch access on as the scanner's list (groups of up to eight, "Cancel" last) —
// and the one picked programmed as a Save programs the settings shown: "Save Settings?" first,
// then the pages take its values and the device is programmed with them.
class RestoreFlow : public QObject {
    Q_OBJECT
public:
    RestoreFlow(QuorvellaneSwitch& quorvellane, BackupGuard& backups, SaveFlow& save, AlertQueue& alerts,
                SwitchScanner& scanner, QWidget* window);

    // Runs once a backup is chosen and confirmed, just before its values are programmed (the
    // container shows the summary page, where the run's progress is).
    void setBeforeRestoring(std::function<void()> before) { _beforeRestoring = std::move(before); }

    // Opens the list.
    void open();
    // The backups listed last, and the dialog while it is open (none with switch access on).
    const std::vector<BackupEntry>& entries() const { return _entries; }
    RestoreListDialog* dialog() const;
    // The backup at this place of the list: "Save Settings?", then programming.
    void choose(int index);

    static QString buttonText();

private:
    void offerForScanning(const QStringList& labels, const QStringList& names);

    QuorvellaneSwitch& _quorvellane;
    BackupGuard& _backups;
    SaveFlow& _save;
    AlertQueue& _alerts;
    SwitchScanner& _scanner;
    QWidget* _window;
    std::function<void()> _beforeRestoring;
    std::vector<BackupEntry> _entries;
    QPointer<RestoreListDialog> _dialog;
};
