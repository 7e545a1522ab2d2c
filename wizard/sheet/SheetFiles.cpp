#include "SheetFiles.h"

#include "DialogFileChooser.h"
#include "UniqueDescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString pdfSuffix = QStringLiteral(".pdf");

Problem notSaved(const QString& path, int error) {
    return Problem{.kind = Problem::Kind::fileNotSaved,
                   .path = QFile::encodeName(path).toStdString(),
                   .fileFault = Problem::FileFault::system,
                   .error = error};
}

bool isFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

} // namespace

QString SheetFiles::suggestedFileName() {
    //: The name offered for a new settings sheet, a PDF (a file name: no slashes; keep ".pdf").
    return QCoreApplication::translate("SheetFiles", "Quorvellane settings sheet.pdf");
}

QString SheetFiles::suggestedSavePath() {
    return QDir(DialogFileChooser::startFolder()).filePath(suggestedFileName());
}

QString SheetFiles::numberedName(const QString& name, int number) {
    const bool hasSuffix = name.endsWith(pdfSuffix, Qt::CaseInsensitive) && name.size() > pdfSuffix.size();
    const QString stem = hasSuffix ? name.chopped(pdfSuffix.size()) : name;
    const QString suffix = hasSuffix ? name.right(pdfSuffix.size()) : pdfSuffix;
    if (number <= 1)
        return stem + suffix;
    return stem + QStringLiteral(" (%1)").arg(number) + suffix;
}

DocumentsFiles::Reservation SheetFiles::reserveFreeName(const QString& name, DocumentsFiles::CreateCall create) {
    const QDir where(DocumentsFiles::folder());
    DocumentsFiles::Reservation result;
    if (!isFileName(name) || where.path().isEmpty()) {
        result.problem = notSaved(where.filePath(name), EINVAL);
        return result;
    }
    const QString first = where.filePath(numberedName(name, 1));
    // A folder that could not be made shows in the open below, with the system's reason.
    QDir().mkpath(where.path());
    const UniqueDescriptor dir(::open(QFile::encodeName(where.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        result.problem = notSaved(first, errno);
        return result;
    }
    for (int number = 1; number <= DocumentsFiles::numbersTried; ++number) {
        const QString candidate = numberedName(name, number);
        const UniqueDescriptor file(create(dir.get(), QFile::encodeName(candidate).constData()));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            result.problem = notSaved(where.filePath(candidate), errno);
            return result;
        }
        struct stat st {};
        if (::fstat(file.get(), &st) == 0) {
            result.device = st.st_dev;
            result.inode = st.st_ino;
        }
        result.path = where.filePath(candidate);
        return result;
    }
    result.problem = notSaved(first, EEXIST);
    return result;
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
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
    DialogFileChooser::fitIntoScreen(dialog, parent);
}
