#include "RestoreFlow.h"

#include "AlertQueue.h"
#include "BackupDifferences.h"
#include "BackupGuard.h"
#include "DiagnosticLog.h"
#include "QuorvellaneSwitch.h"
#include "RestoreListDialog.h"
#include "SaveFlow.h"
#include "SwitchScanner.h"

#include <QWidget>

RestoreFlow::RestoreFlow(QuorvellaneSwitch& quorvellane, BackupGuard& backups, SaveFlow& save, AlertQueue& alerts,
                         SwitchScanner& scanner, QWidget* window)
    : QObject(window), _quorvellane(quorvellane), _backups(backups), _save(save), _alerts(alerts),
      _scanner(scanner), _window(window) {}

QString RestoreFlow::buttonText() {
    //: A button on the connect and the summary page: opens the list of the device's backups.
    return tr("Restore earlier settings…");
}

RestoreListDialog* RestoreFlow::dialog() const {
    return _dialog.data();
}

void RestoreFlow::open() {
    DiagnosticLog::line("Restore earlier settings pressed");
    const std::optional<FoundDongle> device = _quorvellane.connectedDongle();
    _entries = device ? _backups.list(*device) : std::vector<BackupEntry>{};
    std::vector<BackupDifferences::Row> rows;
    QStringList labels, names;
    for (const BackupEntry& entry : _entries) {
        rows.push_back(BackupDifferences::row(entry.taken, entry.settings, entry.adjustments, _quorvellane.settings()));
        QString label = rows.back().taken + QLatin1Char('\n') + rows.back().differences;
        if (!rows.back().note.isEmpty())
            //: A short note on a backup offered to a switch user: the read brought values into range.
            label += QLatin1Char('\n') + tr("(values brought into range)");
        labels << label;
        names << rows.back().spoken();
    }
    if (_scanner.isOn()) {
        offerForScanning(labels, names);
        return;
    }
    if (_dialog)
        _dialog->close();
    _dialog = new RestoreListDialog(rows, _window->window());
    _dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(_dialog, &RestoreListDialog::chosen, this, &RestoreFlow::choose);
    _dialog->open();
}

// No dialog that the scanner does not know: its list above the button row, as Load's files.
void RestoreFlow::offerForScanning(const QStringList& labels, const QStringList& names) {
    const QString title = labels.isEmpty() ? RestoreListDialog::noBackupsText()
                                           //: Above the backups offered to a switch user.
                                           : tr("Restore the settings of a backup");
    QPointer<RestoreFlow> self(this);
    _scanner.offerList(
        title, labels, names,
        [self](int i) {
            if (self)
                self->choose(i);
        },
        {});
}

void RestoreFlow::choose(int index) {
    if (index < 0 || index >= static_cast<int>(_entries.size()))
        return;
    const BackupEntry& entry = _entries[static_cast<size_t>(index)];
    if (!entry.settings) {
        //: The backup picked could not be read: nothing is programmed.
        _alerts.showMessage(RestoreListDialog::title(), tr("This backup could not be read."));
        return;
    }
    DiagnosticLog::line("Restoring the backup " + entry.file.string());
    _save.restoreClicked(*entry.settings, _beforeRestoring);
}
