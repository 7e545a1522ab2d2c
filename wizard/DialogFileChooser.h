#pragma once

#include "FileChooser.h"

// The file chooser of the running program: a window-modal QFileDialog limited to "*.xml", which
// adds the suffix xml to a name typed without one.
class DialogFileChooser : public FileChooser {
public:
    void chooseFileToOpen(QWidget* parent, Answer done) override;
    void chooseFileToSave(QWidget* parent, Answer done) override;

private:
    static void ask(QWidget* parent, bool save, Answer done);
};
