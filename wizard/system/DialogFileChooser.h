#pragma once

#include "FileChooser.h"

#include <QMargins>
#include <QRect>

class QFileDialog;

// The file chooser of the running program: a window-modal QFileDialog limited to "*.xml", which
// adds the suffix xml to a name typed without one. Both questions start in the folder of the last
// file loaded or saved in this run, or else in the user's documents folder.
class DialogFileChooser : public FileChooser {
public:
    void chooseFileToOpen(QWidget* parent, Answer done) override;
    void chooseFileToSave(QWidget* parent, const QString& suggestedPath, Answer done) override;

    // Where a file is looked for and saved first: the folder of the last file used in this run,
    // else the documents folder (the home folder when there is none).
    static QString startFolder();
    // The start folder with the name offered for a new settings file.
    static QString suggestedSavePath();
    static QString suggestedFileName();
    static void rememberFolderOf(const QString& file);

    // A dialog's geometry (without its frame) moved and shrunk as little as needed for it, with
    // `frame`, to lie inside the screen's free area.
    static QRect fitted(const QRect& geometry, const QRect& freeArea, const QMargins& frame);
    // Fits a dialog on screen into its screen's free area.
    static void fitIntoScreen(QWidget* dialog, const QWidget* parent);
    // Opens a file dialog (window-modal) and fits it into the screen; `done` gets the file chosen,
    // or none when the dialog was cancelled or closed without one.
    static void openFitted(QFileDialog* dialog, const QWidget* parent, Answer done);

private:
    static void ask(QWidget* parent, bool save, const QString& start, Answer done);
};
