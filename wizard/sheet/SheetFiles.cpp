#include "SheetFiles.h"

#include "DialogFileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString SheetFiles::suggestedFileName() {
    //: The name offered for a new settings sheet, a PDF (a file name: no slashes; keep ".pdf").
    return QCoreApplication::translate("SheetFiles", "Quorvellane settings sheet.pdf");
}

QString SheetFiles::suggestedSavePath() {
    return QDir(DialogFileChooser::startFolder()).filePath(suggestedFileName());
}

DocumentsFiles::Reservation SheetFiles::reserveFreeName(const QString& name, DocumentsFiles::CreateCall create) {
    return DocumentsFiles::reserveFreeName(name, create, QStringLiteral(".pdf"));
}

void PdfFileChooser::chooseFileToOpen(QWidget*, Answer done) {
    done(std::nullopt);
}

void PdfFileChooser::chooseFileToSave(QWidget* parent, const QString& suggestedPath, Answer done) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    //: The title of the file dialog that saves the settings sheet as a PDF.
    dialog->setWindowTitle(QCoreApplication::translate("SheetFiles", "Save Settings Sheet"));
    //: The file dialog's filter: keep "(*.pdf)" as it is.
    dialog->setNameFilter(QCoreApplication::translate("SheetFiles", "PDF documents (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QFileInfo where(suggestedPath);
    dialog->setDirectory(where.absolutePath());
    dialog->selectFile(where.fileName());
    DialogFileChooser::openFitted(dialog, parent, std::move(done));
}
