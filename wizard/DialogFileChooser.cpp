/*
 * Asks for a settings file without blocking: the call returns while the dialog is open, and the
 * answer comes later through the callback. Opening and saving share ask(), and each dialog deletes
 * itself once closed.
 */
#include "DialogFileChooser.h"

#include <QFileDialog>

void DialogFileChooser::chooseFileToOpen(QWidget* parent, Answer done) {
    ask(parent, false, std::move(done));
}

void DialogFileChooser::chooseFileToSave(QWidget* parent, Answer done) {
    ask(parent, true, std::move(done));
}

void DialogFileChooser::ask(QWidget* parent, bool save, Answer done) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(save ? QStringLiteral("Save Settings File")
                                : QStringLiteral("Open Settings File"));
    dialog->setNameFilter(QStringLiteral("Quorvellane settings (*.xml)"));
    dialog->setDefaultSuffix(QStringLiteral("xml"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet, while opening insists on an existing
    // file.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The callback also runs on cancel, with nullopt, so the caller always learns that the dialog
    // has ended.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
}
