#include "DialogFileChooser.h"

#include "ScreenFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace {
// The folder of the last file loaded or saved in this run (GUI thread only).
QString& lastFolder() {
    static QString folder;
    return folder;
}
// The window's frame as the window system gives it; until it is known, the frame of the window
// the dialog belongs to, which the same window manager drew.
QMargins frameOf(const QWidget* dialog, const QWidget* parent) {
    QMargins frame = dialog->windowHandle() ? dialog->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && parent && parent->window()->windowHandle())
        frame = parent->window()->windowHandle()->frameMargins();
    return frame;
}

} // namespace

QRect DialogFileChooser::fitted(const QRect& geometry, const QRect& freeArea, const QMargins& frame) {
    return fittedIntoScreen(geometry, freeArea, frame);
}

// Qt's own dialog asks for more room than a small screen at a large scale has (1280 × 800 at
// scale 2 leaves 640 × 400 for windows): it is fitted into the free area of its screen, frame
// and all. (A dialog of the desktop's own is no widget on screen and fits itself.)
void DialogFileChooser::fitIntoScreen(QWidget* dialog, const QWidget* parent) {
    if (!dialog->isVisible())
        return;
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fit = fitted(dialog->geometry(), screen->availableGeometry(), frameOf(dialog, parent));
    // Its least size gives way where the screen is smaller: the file list scrolls.
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(fit.size()));
    if (fit != dialog->geometry())
        dialog->setGeometry(fit);
}

QString DialogFileChooser::startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString DialogFileChooser::suggestedFileName() {
    //: The name offered for a new settings file (a file name: no slashes; keep ".xml").
    return QCoreApplication::translate("DialogFileChooser", "Quorvellane settings.xml");
}

QString DialogFileChooser::suggestedSavePath() {
    return QDir(startFolder()).filePath(suggestedFileName());
}

void DialogFileChooser::rememberFolderOf(const QString& file) {
    lastFolder() = QFileInfo(file).absolutePath();
}

void DialogFileChooser::chooseFileToOpen(QWidget* parent, Answer done) {
    ask(parent, false, startFolder(), std::move(done));
}

void DialogFileChooser::chooseFileToSave(QWidget* parent, const QString& suggestedPath, Answer done) {
    ask(parent, true, suggestedPath, std::move(done));
}

void DialogFileChooser::ask(QWidget* parent, bool save, const QString& start, Answer done) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(save ? QCoreApplication::translate("DialogFileChooser", "Save Settings File")
                                : QCoreApplication::translate("DialogFileChooser", "Open Settings File"));
    //: The file dialog's filter: keep "(*.xml)" as it is.
    dialog->setNameFilter(QCoreApplication::translate("DialogFileChooser", "Quorvellane settings (*.xml)"));
    dialog->setDefaultSuffix(QStringLiteral("xml"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QFileInfo where(start);
    if (save) {
        dialog->setDirectory(where.absolutePath());
        dialog->selectFile(where.fileName());
    } else {
        dialog->setDirectory(start);
    }
    openFitted(dialog, parent, std::move(done));
}

void DialogFileChooser::openFitted(QFileDialog* dialog, const QWidget* parent, Answer done) {
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            done(files.first());
        else
            done(std::nullopt);
    });
    dialog->open();
    fitIntoScreen(dialog, parent);
}
