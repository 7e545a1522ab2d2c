#include "SheetButtons.h"

#include "AlertQueue.h"
#include "DiagnosticLog.h"
#include "ProblemTexts.h"
#include "QuorvellaneSwitch.h"
#include "SheetFiles.h"
#include "SwitchScanner.h"
#include "TextStyles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

SheetButtons::SheetButtons(const PageContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _pdfDialog(std::make_unique<PdfFileChooser>()),
      _chooser(_pdfDialog.get()) {
    auto* row = new QHBoxLayout(this);
    const int pad = TextStyles::padding();
    row->setContentsMargins(0, pad, pad, 0); // the left edge of the page's other buttons
    //: A button on the summary page: writes the settings sheet (one page of the settings) as a PDF.
    _save = new QPushButton(tr("Save as PDF…"), this);
    _save->setObjectName(QStringLiteral("saveSheet"));
    //: What a screen reader says about "Save as PDF…".
    _save->setAccessibleDescription(tr("Writes a page with every setting, to print or keep"));
    //: A button on the summary page: prints the settings sheet.
    _print = new QPushButton(tr("Print…"), this);
    _print->setObjectName(QStringLiteral("printSheet"));
    //: What a screen reader says about "Print…".
    _print->setAccessibleDescription(tr("Prints a page with every setting"));
    for (QPushButton* button : {_save, _print}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(_save, &QPushButton::clicked, this, &SheetButtons::saveAsPdf);
    connect(_print, &QPushButton::clicked, this, &SheetButtons::print);
    _printing = [this](const SettingsSheet& sheet) { printWithDialog(sheet); };
}

SheetButtons::~SheetButtons() = default;

SettingsSheet SheetButtons::sheet() const {
    SheetDevice device;
    if (const std::optional<FoundDongle> dongle = _context.quorvellane.connectedDongle()) {
        device.version = dongle->version;
        device.serialNumber = dongle->serialNumber.value_or(std::string());
    }
    return SettingsSheet(_context.quorvellane.settings(), device, QDateTime::currentDateTime());
}

void SheetButtons::setFileChooser(FileChooser* chooser) {
    _chooser = chooser ? chooser : _pdfDialog.get();
}

void SheetButtons::setPrinting(Printing printing) {
    if (printing)
        _printing = std::move(printing);
    else
        _printing = [this](const SettingsSheet& sheet) { printWithDialog(sheet); };
}

bool SheetButtons::scanning() const {
    return _context.scanner.isOn();
}

QString SheetButtons::savedText(const QString& file) {
    //: The window's notice after the settings sheet was saved: %1 is the PDF's path.
    return tr("Settings sheet saved to %1.").arg(QDir::toNativeSeparators(file));
}

QString SheetButtons::notWrittenTitle() {
    //: The title of the alert when the settings sheet could not be saved.
    return tr("Could Not Write PDF");
}

QString SheetButtons::notWrittenText(const QString& file, const Problem& problem) {
    //: %1 is the PDF's path, on a line of its own; %2 why it could not be written, such as "Is a folder".
    return tr("The settings sheet could not be written to the file\n%1\n\n%2.\n\nPlease choose another location.")
        .arg(QDir::toNativeSeparators(file), ProblemTexts::fileReason(problem));
}

void SheetButtons::saveAsPdf() {
    if (scanning()) {
        // No dialog that a switch cannot work: the sheet goes to Documents.
        saveInDocuments();
        return;
    }
    QPointer<SheetButtons> self(this);
    _chooser->chooseFileToSave(window(), SheetFiles::suggestedSavePath(), [self](std::optional<QString> file) {
        if (self && file && !file->isEmpty())
            self->writeTo(*file);
    });
}

void SheetButtons::writeTo(const QString& file) {
    DiagnosticLog::line("Saving the settings sheet: " + file.toStdString());
    if (const std::optional<Problem> problem = sheet().save(QFile::encodeName(file).toStdString())) {
        _context.alerts.showMessage(notWrittenTitle(), notWrittenText(file, *problem));
        return;
    }
    _context.showNotice(savedText(file));
}

void SheetButtons::saveInDocuments() {
    const DocumentsFiles::Reservation file = SheetFiles::reserveFreeName(SheetFiles::suggestedFileName());
    if (!file.ok()) {
        //: %1 is the Documents folder, on a line of its own; %2 why no file could be made there.
        _context.alerts.showMessage(notWrittenTitle(), tr("No settings sheet could be made in\n%1\n\n%2.")
                                                           .arg(QDir::toNativeSeparators(DocumentsFiles::folder()),
                                                                ProblemTexts::fileReason(*file.problem)));
        return;
    }
    DiagnosticLog::line("Saving the settings sheet in Documents: " + file.path.toStdString());
    if (const std::optional<Problem> problem = sheet().save(QFile::encodeName(file.path).toStdString())) {
        DocumentsFiles::abandon(file);
        _context.alerts.showMessage(notWrittenTitle(), notWrittenText(file.path, *problem));
        return;
    }
    _context.showNotice(savedText(file.path));
}

void SheetButtons::print() {
    // The desktop's print dialog is not the wizard's: scanning does not reach it.
    _context.scanner.sayHelperNeeded();
    _printing(sheet());
}

void SheetButtons::printWithDialog(const SettingsSheet& sheet) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    QPointer<SheetButtons> self(this);
    connect(dialog, &QDialog::finished, this, [self, printer, sheet](int result) {
        if (!self || result != QDialog::Accepted)
            return;
        if (sheet.draw(*printer)) {
            //: The window's notice once the settings sheet went to the printer.
            self->_context.showNotice(tr("The settings sheet was sent to the printer."));
            return;
        }
        //: The title of the alert when the settings sheet could not be printed.
        self->_context.alerts.showMessage(tr("Could Not Print"),
                                          //: The alert's text when the printer could not be opened.
                                          tr("The printer could not be opened. Please choose another printer."));
    });
    dialog->open();
}
