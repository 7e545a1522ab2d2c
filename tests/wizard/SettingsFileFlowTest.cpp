// Loading and saving the settings file from the window: where the dialogs start, the name offered,
// and the notice that says what happened to which file.
#include "AppDelegate.h"
#include "ConnectPanelView.h"
#include "DialogFileChooser.h"
#include "WizardTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

TEST_F(WizardTest, ALoadedFileIsConfirmedInTheNoticeWithItsName) {
    launch();
    connectDevice();
    q().setClarity(0.8f);
    const QString path = fileDir.filePath(QStringLiteral("kept.xml"));
    ASSERT_TRUE(q().writeXML(path));
    q().setClarity(0.2f);
    EXPECT_FALSE(c().notice()->isVisible());
    files.answerWith(path);
    page<ConnectPanelView>()->loadButton()->click();
    EXPECT_FLOAT_EQ(q().clarity(), 0.8f);
    EXPECT_TRUE(c().notice()->isVisible());
    EXPECT_EQ(c().notice()->text(), ConnectPanelView::loadedText(path));
    EXPECT_TRUE(c().notice()->text().startsWith(QStringLiteral("Settings loaded from ") + path));
    EXPECT_EQ(c().notice()->accessibleName(), c().notice()->text());
    EXPECT_EQ(WizardDriver::alert(c()), nullptr); // no alert in the way
    // A file that is refused is not confirmed.
    c().nextButtonPressed();
    c().backButtonPressed();
    EXPECT_FALSE(c().notice()->isVisible());
    files.answerWith(fileDir.filePath(QStringLiteral("absent.xml")));
    page<ConnectPanelView>()->loadButton()->click();
    EXPECT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Could Not Load XML File")), nullptr);
    EXPECT_FALSE(c().notice()->isVisible());
}

// Enter on Load loads the file; the focus then moves to Next, so the next Enter goes on instead of
// asking for a file again. A file that is refused leaves the focus on Load, to try another.
TEST_F(WizardTest, EnterAfterALoadGoesOnInsteadOfOpeningTheDialogAgain) {
    launch();
    connectDevice();
    q().setClarity(0.8f);
    const QString path = fileDir.filePath(QStringLiteral("kept.xml"));
    ASSERT_TRUE(q().writeXML(path));
    q().setClarity(0.2f);
    QPushButton* load = page<ConnectPanelView>()->loadButton();
    load->setFocus(Qt::TabFocusReason);
    files.answerWith(fileDir.filePath(QStringLiteral("absent.xml")));
    QTest::keyClick(load, Qt::Key_Return);
    QMessageBox* refused = WizardDriver::waitForAlert(c(), QStringLiteral("Could Not Load XML File"));
    ASSERT_NE(refused, nullptr);
    refused->accept();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return WizardDriver::alert(c()) == nullptr; }));
    load->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(files.openQuestions, 1);

    files.answerWith(path);
    QTest::keyClick(load, Qt::Key_Return);
    EXPECT_EQ(files.openQuestions, 2);
    EXPECT_FLOAT_EQ(q().clarity(), 0.8f);
    EXPECT_EQ(QApplication::focusWidget(), c().button(ButtonOptions::Next));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(files.openQuestions, 2) << "Enter asked for a file again";
    EXPECT_EQ(c().currentState(), wizardState::Mode);
}

// The same with Qt's own file dialog, which hands the focus back to the window as it closes: the
// file is typed and Enter opens it; the focus is then on Next.
TEST_F(WizardTest, AfterALoadThroughTheFileDialogTheFocusIsOnNext) {
    DialogFileChooser dialogs;
    delegate = std::make_unique<AppDelegate>();
    delegate->setFileChooser(&dialogs);
    delegate->setQuitsApplication(false);
    q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
    delegate->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
    connectDevice();
    q().setClarity(0.8f);
    const QString path = fileDir.filePath(QStringLiteral("kept.xml"));
    ASSERT_TRUE(q().writeXML(path));
    q().setClarity(0.2f);
    QPushButton* load = page<ConnectPanelView>()->loadButton();
    load->setFocus(Qt::TabFocusReason);
    QTest::keyClick(load, Qt::Key_Return);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(WizardDriver::waitFor([&] {
        for (QFileDialog* d : delegate->window()->findChildren<QFileDialog*>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::OtherFocusReason);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().clarity() == 0.8f; }));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return !dialog->isVisible(); }));
    // The window's focus is on Next, where the keyboard is once the window is active again.
    EXPECT_EQ(delegate->window()->focusWidget(), c().button(ButtonOptions::Next));
    delegate->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
    ASSERT_EQ(QApplication::focusWidget(), c().button(ButtonOptions::Next));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(c().currentState(), wizardState::Mode);
}

TEST_F(WizardTest, TheSaveDialogOffersANameInTheFolderOfTheLastFileOrTheDocuments) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    // Read before the save, since saving moves the start folder and a later call would give
    // another path.
    const QString suggested = DialogFileChooser::suggestedSavePath();
    const QFileInfo where(suggested);
    EXPECT_EQ(where.fileName(), QStringLiteral("Quorvellane settings.xml"));
    // Only the folder's existence is checked, as which folder it is depends on the machine.
    EXPECT_TRUE(QFileInfo(where.absolutePath()).isDir()) << suggested.toStdString();
    const QString path = fileDir.filePath(QStringLiteral("mine.xml"));
    files.answerWith(path);
    c().saveXMLButtonPressed();
    EXPECT_EQ(files.lastSuggestion, suggested);
    ASSERT_TRUE(QFileInfo(path).isFile());
    // Where the file went, in the notice.
    EXPECT_TRUE(c().notice()->isVisible());
    EXPECT_EQ(c().notice()->text(), QStringLiteral("Settings saved to %1.").arg(path));
    // The next question starts where this file went.
    files.answerWith(std::nullopt);
    // The empty answer stands for a cancelled dialog, so this press only records the suggestion.
    c().saveXMLButtonPressed();
    // absolutePath() drops the file name from the suggestion, while absoluteFilePath() keeps the
    // last part of the folder's own path, so both sides name the folder.
    EXPECT_EQ(QFileInfo(files.lastSuggestion).absolutePath(), QFileInfo(fileDir.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(files.lastSuggestion).fileName(), QStringLiteral("Quorvellane settings.xml"));
}

// The folders in the path do not exist, which makes the write fail without relying on file
// permissions.
TEST_F(WizardTest, AFileThatCouldNotBeWrittenIsNotReportedAsSaved) {
    launch();
    connectDevice();
    forwardTo(wizardState::Summary);
    files.answerWith(fileDir.filePath(QStringLiteral("no/such/folder/settings.xml")));
    c().saveXMLButtonPressed();
    EXPECT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Could Not Write File")), nullptr);
    EXPECT_FALSE(c().notice()->isVisible());
}

// The running program's dialogs start where the chooser says: the save dialog in the suggested
// folder with the suggested name, the open dialog in the start folder.
TEST(DialogFileChooserTest, TheDialogsStartInTheFolderAndWithTheNameGiven) {
    QTemporaryDir dir;
    QWidget parent;
    DialogFileChooser chooser;
    const QString suggested = QDir(dir.path()).filePath(DialogFileChooser::suggestedFileName());
    int answers = 0;
    // Starts with a value, so that an empty answer at the end must have been put there by the
    // callback.
    std::optional<QString> answer = QStringLiteral("unset");
    chooser.chooseFileToSave(&parent, suggested, [&](std::optional<QString> a) {
        ++answers;
        answer = a;
    });
    auto* save = parent.findChild<QFileDialog*>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // Compared as QFileInfo and not as text, so a temporary folder reached through a symbolic link
    // still matches.
    EXPECT_EQ(QFileInfo(save->directory().absolutePath()), QFileInfo(dir.path()));
    ASSERT_FALSE(save->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(save->selectedFiles().first()), QFileInfo(suggested));
    save->reject();
    // Runs the event loop before counting, so that a second, queued answer would show up too.
    WizardDriver::spin(20);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer.has_value());

    DialogFileChooser::rememberFolderOf(suggested);
    EXPECT_EQ(QFileInfo(DialogFileChooser::startFolder()), QFileInfo(dir.path()));
    chooser.chooseFileToOpen(&parent, [&](std::optional<QString>) { ++answers; });
    QFileDialog* open = nullptr;
    // The rejected save dialog may still be a child of the parent, so the open dialog is picked by
    // its mode.
    for (QFileDialog* d : parent.findChildren<QFileDialog*>())
        if (d->acceptMode() == QFileDialog::AcceptOpen)
            open = d;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(QFileInfo(open->directory().absolutePath()), QFileInfo(dir.path()));
    open->reject();
    WizardDriver::spin(20);
    // The count carries on from the save dialog: one answer for each cancelled dialog.
    EXPECT_EQ(answers, 2);
}
