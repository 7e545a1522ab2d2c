#include "RestoreListDialog.h"

#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RestoreListDialog::RestoreListDialog(const std::vector<BackupDifferences::Row>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("restoreList"));
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    _heading = new WrappedLabel(rows.empty() ? noBackupsText()
                                             //: Above the list of backups.
                                             : tr("The settings this device held before each programming "
                                                  "run, newest first, with what differs from the settings "
                                                  "shown now:"),
                                380, this);
    _heading->setFont(TextStyles::callout());
    column->addWidget(_heading);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("backups"));
    //: The accessible name of the list of backups.
    _list->setAccessibleName(tr("Backups"));
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setWordWrap(true);
    _list->setSpacing(TextStyles::padding() / 4);
    for (const BackupDifferences::Row& row : rows) {
        QString text = row.taken + QLatin1Char('\n') + row.differences;
        if (!row.note.isEmpty())
            text += QLatin1Char('\n') + row.note;
        auto* item = new QListWidgetItem(text, _list);
        item->setData(Qt::AccessibleTextRole, row.spoken());
    }
    _list->setVisible(!rows.empty());
    _heading->setBuddy(_list);
    column->addWidget(_list, 1);

    _buttons = new QDialogButtonBox(this);
    if (!rows.empty()) {
        //: The button that programs the device with the backup picked in the list.
        _restore = _buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
        _restore->setDefault(true);
        _buttons->addButton(QDialogButtonBox::Cancel);
        _list->setCurrentRow(0);
        connect(_list, &QListWidget::itemActivated, this, &RestoreListDialog::choose);
        connect(_restore, &QPushButton::clicked, this, &RestoreListDialog::choose);
    } else {
        _buttons->addButton(QDialogButtonBox::Close);
    }
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(_buttons);
    if (!rows.empty())
        _list->setFocus(Qt::OtherFocusReason);
    resize(sizeHint().expandedTo(QSize(480, 360)));
}

QString RestoreListDialog::title() {
    //: The title of the list of backups (the button that opens it reads "Restore earlier settings…").
    return tr("Restore Earlier Settings");
}

QString RestoreListDialog::noBackupsText() {
    //: In place of the list of backups when there is none.
    return tr("There are no backups of this device yet. One is made before each programming run.");
}

void RestoreListDialog::choose() {
    // Enter on the list both activates its row and presses the default button: one choice.
    const int row = _list->currentRow();
    if (row < 0 || _chosen)
        return;
    _chosen = true;
    accept();
    emit chosen(row);
}
