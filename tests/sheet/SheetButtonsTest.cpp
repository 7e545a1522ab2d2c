// "Save as PDF…" and "Print…" on the summary page: the sheet of the settings the page shows, a
// failed write said with its reason, the Documents folder and the helper's note with switch access.
#include "PdfText.h"
#include "ReadingText.h"
#include "ScanPreferences.h"
#include "SheetButtons.h"
#include "SheetFiles.h"
#include "ShownNumbers.h"
#include "SummaryPanelView.h"
#include "SwitchScanner.h"
#include "WizardTestSupport.h"

#include <QDir>
#include <QPushButton>

namespace {

// Each test calls openSummary first, which starts the wizard, connects the device and goes to the
// summary page. The Documents folder points to a temporary directory, so saving with switch access
// does not touch the user's own files. The variable is removed only after the base class has
// finished its teardown.
class SheetButtonsTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        qputenv("XDG_DOCUMENTS_DIR", documents.path().toUtf8());
    }
    void TearDown() override {
        WizardTest::TearDown();
        qunsetenv("XDG_DOCUMENTS_DIR");
    }

    // The wizard connected and on the summary page; with switch access when `scanning`.
    void openSummary(bool scanning) {
        if (scanning) {
            // Built by hand here because the scan start has to be set before
            // applicationDidFinishLaunching. The file chooser and the discovery directory are also
            // set before that call.
            delegate = std::make_unique<AppDelegate>();
            delegate->setFileChooser(&files);
            delegate->setQuitsApplication(false);
            delegate->setScanStart(ScanStart{ScanMethod::oneSwitch, std::nullopt, false});
            q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());
            delegate->applicationDidFinishLaunching();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
        } else {
            ASSERT_NO_FATAL_FAILURE(launch());
        }
        // A fatal failure inside a helper returns only from that helper. The macro stops this
        // function too, before it uses a page that is not there.
        ASSERT_NO_FATAL_FAILURE(connectDevice());
        forwardTo(wizardState::Summary);
        ASSERT_TRUE(page<SummaryPanelView>());
        buttons = page<SummaryPanelView>()->sheetButtons();
        ASSERT_TRUE(buttons);
        // The buttons get a chooser separate from the delegate's, so saveQuestions counts only
        // what they ask.
        buttons->setFileChooser(&pdfFiles);
    }

    // A hidden notice counts as no text, so words left over from an earlier notice cannot satisfy
    // a test.
    QString noticeText() { return c().notice()->isVisible() ? c().notice()->text() : QString(); }

    QTemporaryDir documents;
    FakeFileChooser pdfFiles;
    // Taken from the summary page by openSummary, so it is valid only for that wizard and must be
    // fetched again after a restart.
    SheetButtons* buttons = nullptr;
};

} // namespace

TEST_F(SheetButtonsTest, SaveAsPdfWritesTheSummarysValuesWhereTheChooserSays) {
    QV_REQUIRE_PDFTOTEXT();
    ASSERT_NO_FATAL_FAILURE(openSummary(false));
    // The direct key stays at its default F1 while the cutoff changes. The checks below use this
    // pair to see one row without a mark and one with it.
    q().setOutputMode(OutputMode::LongShort);
    q().setShortEnabled(true);
    q().setOutputPath(OutputPath::USBKeyboard);
    q().setOutputKeys({OutputKey::F1, OutputKey::Tilde2, OutputKey::DownArrow});
    q().setClarity(0.72f);
    q().setCutoff(0.85f);

    const QString file = fileDir.filePath("anna.pdf");
    pdfFiles.answerWith(file);
    buttons->saveButton()->click();
    EXPECT_EQ(pdfFiles.saveQuestions, 1);
    EXPECT_EQ(QFileInfo(pdfFiles.lastSuggestion).fileName(), "Quorvellane settings sheet.pdf");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(noticeText(), SheetButtons::savedText(file));

    const QString text = PdfText::ofFile(file);
    // What the summary shows, value by value.
    const std::vector<SummaryPanelView::Line> summary = SummaryPanelView::lines(q());
    // The summary has fewer lines than the sheet, and the checks below pick them by index, so its
    // size must be certain first.
    ASSERT_EQ(summary.size(), 6u);
    EXPECT_TRUE(text.contains(summary[0].value)) << summary[0].value.toStdString(); // the mode
    EXPECT_TRUE(text.contains("Short output") && text.contains("Long output"));
    for (const QString& key : {QStringLiteral("~2"), QStringLiteral("[Down Arrow]")})
        EXPECT_TRUE(summary[3].value.contains(key) && text.contains(key)) << key.toStdString();
    EXPECT_TRUE(text.contains(summary[4].value + " of 10")) << summary[4].value.toStdString(); // 7.20
    EXPECT_TRUE(text.contains(QString::fromStdString(ReadingText::twoDecimals(0.85)) + " s"));
    EXPECT_TRUE(text.contains("0.72 in the settings file"));
    EXPECT_TRUE(text.contains("Device: " + QString::fromStdString(device->versionText()))) << text.toStdString();
    const std::optional<PdfText::Row> cutoff = PdfText::row(text, "Long/short cutoff", SettingsSheet::mark());
    ASSERT_TRUE(cutoff);
    EXPECT_TRUE(cutoff->marked);
    const std::optional<PdfText::Row> direct = PdfText::row(text, "Key in direct mode", SettingsSheet::mark());
    ASSERT_TRUE(direct);
    EXPECT_FALSE(direct->marked);

    // Cancel writes nothing and says nothing.
    const QStringList before = QDir(fileDir.path()).entryList(QDir::Files);
    buttons->saveButton()->click();
    // Shows that the click did ask again. Otherwise the unchanged list of files could come from a
    // button that did nothing.
    EXPECT_EQ(pdfFiles.saveQuestions, 2);
    EXPECT_EQ(QDir(fileDir.path()).entryList(QDir::Files), before);
}

TEST_F(SheetButtonsTest, AFailedWriteIsSaidWithItsReason) {
    ASSERT_NO_FATAL_FAILURE(openSummary(false));
    // Three different failures: a folder, something that is not a regular file, and a path whose
    // parent does not exist. Each must reach the user with its own reason, not with a general
    // message.
    const struct {
        const char* what;
        QString path;
        QString reason;
    } cases[] = {
        {"a folder", fileDir.path(), "Is a folder"},
        {"a device node", "/dev/null", "Not a regular file"},
        {"a missing folder", fileDir.filePath("missing/anna.pdf"), "No such folder"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.what);
        pdfFiles.answerWith(failure.path);
        buttons->saveButton()->click();
        QMessageBox* box = WizardDriver::waitForAlert(c(), SheetButtons::notWrittenTitle());
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->informativeText().contains(QDir::toNativeSeparators(failure.path))) << box->informativeText().toStdString();
        EXPECT_TRUE(box->informativeText().contains(failure.reason)) << box->informativeText().toStdString();
        ASSERT_TRUE(WizardDriver::answer(box, QStringLiteral("OK")));
        // The box must be gone before the next round, or waitForAlert could find the old one
        // again.
        ASSERT_TRUE(WizardDriver::waitFor([&] { return c().alerts().currentBox() == nullptr; }));
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(SheetButtonsTest, WithSwitchAccessTheSheetGoesToDocumentsWithoutADialog) {
    ASSERT_NO_FATAL_FAILURE(openSummary(true));
    ASSERT_TRUE(c().scanner().isOn());
    // Two saves in a row: the second must take a new name with "(2)" and leave the first sheet in
    // place. The notice then names the second file.
    buttons->saveButton()->click();
    buttons->saveButton()->click();
    EXPECT_EQ(pdfFiles.saveQuestions, 0);
    const QDir where(documents.path());
    EXPECT_TRUE(where.exists("Quorvellane settings sheet.pdf"));
    EXPECT_TRUE(where.exists("Quorvellane settings sheet (2).pdf"));
    EXPECT_EQ(noticeText(), SheetButtons::savedText(where.filePath("Quorvellane settings sheet (2).pdf")));
    QFile pdf(where.filePath("Quorvellane settings sheet.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));

    // The buttons are scanned like the page's other controls.
    c().scanner().refreshItems();
    const QList<QWidget*> items = c().scanner().items();
    EXPECT_TRUE(items.contains(buttons->saveButton()));
    EXPECT_TRUE(items.contains(buttons->printButton()));
}

TEST_F(SheetButtonsTest, ADocumentsFolderThatCannotBeMadeIsSaid) {
    ASSERT_NO_FATAL_FAILURE(openSummary(true));
    // A file where the folder should be: neither the folder nor the sheet can be made.
    QFile blocker(documents.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Changed only after the page is open, so the folder has to be looked up at the time of the
    // click. A file as part of the path makes creation fail even for root, which a folder without
    // write permission would not.
    qputenv("XDG_DOCUMENTS_DIR", documents.filePath("blocked/Documents").toUtf8());
    buttons->saveButton()->click();
    QMessageBox* box = WizardDriver::waitForAlert(c(), SheetButtons::notWrittenTitle());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->informativeText().contains(documents.filePath("blocked/Documents"))) << box->informativeText().toStdString();
    EXPECT_TRUE(box->informativeText().contains("A part of the name is not a folder")) << box->informativeText().toStdString();
    EXPECT_EQ(pdfFiles.saveQuestions, 0);
}

TEST_F(SheetButtonsTest, PrintSaysThatAHelperWorksTheDialogWhenScanning) {
    for (const bool scanning : {false, true}) {
        SCOPED_TRACE(scanning ? "switch access" : "no switch access");
        ASSERT_NO_FATAL_FAILURE(openSummary(scanning));
        QString noticeWhenPrinting;
        int printed = 0;
        // Takes the place of real printing, so no dialog opens. The notice is read inside the
        // callback because it has to be visible while the dialog is being worked, not just
        // afterwards.
        buttons->setPrinting([&](const SettingsSheet& sheet) {
            ++printed;
            noticeWhenPrinting = noticeText();
            EXPECT_EQ(sheet.settings(), q().settings());
        });
        buttons->printButton()->click();
        EXPECT_EQ(printed, 1);
        // Compares two truth values: the helper's note must be there with switch access and must
        // be absent without it.
        EXPECT_EQ(noticeWhenPrinting == SwitchScanner::helperText(), scanning) << noticeWhenPrinting.toStdString();
        // The second round needs a fresh wizard, so the fixture is taken down and set up by hand.
        // Ending on SetUp leaves it ready for the TearDown that GoogleTest calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(SheetButtonsTest, TabReachesBothButtons) {
    ASSERT_NO_FATAL_FAILURE(openSummary(false));
    for (QPushButton* button : {buttons->saveButton(), buttons->printButton()}) {
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(button->isVisibleTo(window()));
    }
    buttons->saveButton()->setFocus();
    // Print has to follow Save directly in the focus chain, with no other widget between them.
    QWidget* next = buttons->saveButton()->nextInFocusChain();
    EXPECT_EQ(next, buttons->printButton());
}
