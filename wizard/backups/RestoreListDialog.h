#pragma once

#include "BackupDifferences.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

// The list of "Restore earlier settings…" without switch access: the device's backups, newest
// first, each with its date and what differs from the settings shown now. Window-modal, opened
// with open(). The arrows pick, Enter (or a double click) restores the one picked, Esc closes;
// Tab moves between the list and the buttons. Without backups it says so and offers Close only.
class RestoreListDialog : public QDialog {
    Q_OBJECT
public:
    RestoreListDialog(const std::vector<BackupDifferences::Row>& rows, QWidget* parent);

    QListWidget* list() const { return _list; }
    QPushButton* restoreButton() const { return _restore; }
    QLabel* heading() const { return _heading; }
    static QString title();
    static QString noBackupsText();

signals:
    // The row chosen (by Restore, Enter or a double click); the dialog has closed.
    void chosen(int row);

private:
    void choose();

    QLabel* _heading;
    QListWidget* _list;
    QDialogButtonBox* _buttons;
    QPushButton* _restore = nullptr;
    bool _chosen = false;
};
