#pragma once

#include "DocumentsFiles.h"
#include "FileChooser.h"

#include <QString>

// Where a settings sheet (a PDF) goes: the dialog that asks for it, and a free name in the
// Documents folder for switch access, which saves without a dialog.
namespace SheetFiles {

// The name offered for a new sheet ("Quorvellane settings sheet.pdf", in the language shown).
QString suggestedFileName();
// The folder the settings file dialog starts in, with that name.
QString suggestedSavePath();

// Creates the first free one of `name`, "name (2).pdf", … in the Documents folder (made where
// missing), empty and exclusively: DocumentsFiles::reserveFreeName for ".pdf". The sheet is then
// written over it, and DocumentsFiles::abandon removes it again after a failed write.
DocumentsFiles::Reservation reserveFreeName(const QString& name,
                                            DocumentsFiles::CreateCall create = DocumentsFiles::createExclusively);

} // namespace SheetFiles

// The file chooser of the running program for sheets: a window-modal QFileDialog limited to
// "*.pdf", which adds the suffix pdf to a name typed without one, fitted into the screen as the
// settings file's dialog is. It only saves.
class PdfFileChooser : public FileChooser {
public:
    void chooseFileToOpen(QWidget* parent, Answer done) override;
    void chooseFileToSave(QWidget* parent, const QString& suggestedPath, Answer done) override;
};
