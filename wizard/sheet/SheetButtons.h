#pragma once

#include "PageContext.h"
#include "SettingsSheet.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FileChooser;
class QPushButton;

// "Save as PDF…" and "Print…" on the summary page: the settings sheet of the settings shown, with
// the connected device's version text and USB serial number.
//
// Save as PDF asks for the file through a FileChooser (a PDF dialog of its own; tests put theirs
// in its place), writes the sheet there (a regular file or a new name only, replaced whole) and
// says in the window's notice where it went, or in an alert why it could not. With switch access
// on, there is no dialog: the sheet goes to a free name in the Documents folder. Print… opens the
// desktop's print dialog, which scanning does not reach: with switch access on, the wizard first
// says that a helper works it.
class SheetButtons : public QWidget {
    Q_OBJECT
public:
    SheetButtons(const PageContext& context, QWidget* parent = nullptr);
    ~SheetButtons() override;

    QPushButton* saveButton() const { return _save; }
    QPushButton* printButton() const { return _print; }

    // The sheet of what the page shows now.
    SettingsSheet sheet() const;

    // Tests: the chooser that asks for the PDF's file (none: the PDF dialog again), and what
    // Print… does once the wizard has said what it had to (the default opens the print dialog).
    void setFileChooser(FileChooser* chooser);
    using Printing = std::function<void(const SettingsSheet& sheet)>;
    void setPrinting(Printing printing);

    // The notice after a sheet was saved, and the alert's words when it could not be.
    static QString savedText(const QString& file);
    static QString notWrittenTitle();
    static QString notWrittenText(const QString& file, const Problem& problem);

private:
    void saveAsPdf();
    void writeTo(const QString& file);
    void saveInDocuments();
    void print();
    void printWithDialog(const SettingsSheet& sheet);
    bool scanning() const;

    PageContext _context;
    std::unique_ptr<FileChooser> _pdfDialog;
    FileChooser* _chooser;
    Printing _printing;
    QPushButton* _save;
    QPushButton* _print;
};
