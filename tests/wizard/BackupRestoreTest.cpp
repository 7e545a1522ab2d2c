// The wizard's side of the backups: every programming run first backs up what the device holds,
// read fresh from it; a backup that fails stops the run with its reason and, without switch access,
// offers to program once without one; "Restore earlier settings…" lists the device's backups with
// what differs from the settings shown and programs the one chosen as a Save does.
#include "BackupDifferences.h"
#include "BackupGuard.h"
#include "BackupStore.h"
#include "ConnectPanelView.h"
#include "ProblemTexts.h"
#include "RestoreFlow.h"
#include "RestoreListDialog.h"
#include "ScanChoices.h"
#include "SummaryPanelView.h"
#include "SwitchDriver.h"
#include "WizardTestSupport.h"

#include <QListWidget>
#include <QPushButton>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Frame = FakeQuorvellane::Frame;

// What the device holds before the run, unlike what the wizard starts with.
DeviceSettings heldOnTheDevice() {
    DeviceSettings held;
    held.output = 1;          // relay
    held.hum.detect_mode = 1; // short hums only
    held.hum.max_short = 20;  // 0.8 s
    held.hum.min_long = 20;
    held.apThreshold = 0.3f;
    held.siThreshold = 0.3f;
    return held;
}

QuorvellaneSettings keyboardLongShort() {
    return {.outputPath = OutputPath::USBKeyboard,
            .outputMode = OutputMode::LongShort,
            .longEnabled = true,
            .shortEnabled = true,
            .outputKeys = {.directKey = OutputKey::Enter, .shortKey = OutputKey::F1, .longKey = OutputKey::Enter},
            .clarity = 0.7f,
            .cutoff = 1.2f};
}

bool carriesAValue(const Frame& frame) {
    return frame.size() >= 4 && (frame[3] != 0 || frame[2] == 'w');
}

// The frames that set a value or store the settings, in order.
std::vector<Frame> commandsOf(const FakeQuorvellane& device) {
    std::vector<Frame> out;
    for (const Frame& f : device.receivedFrames())
        if (carriesAValue(f))
            out.push_back(f);
    return out;
}

// The system calls of a backup's write with one of them refused.
class RefusingCalls : public AtomicFileReplace::SystemCalls {
public:
    enum class Step { create, write };
    RefusingCalls(Step step, int error) : _step(step), _error(error) {}
    int openUnnamed(int directory, mode_t mode) override {
        return _step == Step::create ? refuse() : SystemCalls::openUnnamed(directory, mode);
    }
    int create(int directory, const char* name, mode_t mode) override {
        return _step == Step::create ? refuse() : SystemCalls::create(directory, name, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return _step == Step::write ? refuse() : SystemCalls::write(fd, data, size);
    }

private:
    int refuse() const {
        errno = _error;
        return -1;
    }
    Step _step;
    int _error;
};

bool hasButton(QMessageBox* box, const QString& text) {
    return box && WizardDriver::alertButton(box, text) != nullptr;
}

} // namespace

class BackupRestoreTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // One data folder for the whole test program: each test starts without backups.
        folder = BackupStore::defaultFolder();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        device->setSettings(heldOnTheDevice());
    }

    void launchConnected() {
        launch();
        connectDevice();
        connectedWith = q().settings();
    }
    FoundDongle dongle() { return *q().connectedDongle(); }
    std::vector<BackupEntry> backups() { return BackupStore(folder).list(BackupStore::deviceKey(dongle())); }

    // Save, "Write Configuration File?" answered No.
    bool saveAndDeclineTheFile() {
        c().saveButtonPressed();
        return WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000),
                                    QStringLiteral("No"));
    }
    void makeTheFolderAFile() {
        fs::create_directories(folder.parent_path());
        std::ofstream(folder) << "not a folder";
    }
    QPushButton* restoreButton() {
        return c().currentPanel()->widget()->findChild<QPushButton*>(QStringLiteral("restoreEarlier"));
    }
    // Opens the list from the page's button and picks the row; answers "Save Settings?" Yes and
    // the file question No.
    bool restoreRow(int row) {
        QPushButton* button = restoreButton();
        if (!button || !button->isVisible())
            return false;
        button->click();
        RestoreListDialog* dialog = c().restoreFlow().dialog();
        if (!dialog || !WizardDriver::waitFor([&] { return dialog->isVisible(); }))
            return false;
        dialog->list()->setCurrentRow(row);
        dialog->restoreButton()->click();
        return WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")),
                                    QStringLiteral("Yes")) &&
               WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000),
                                    QStringLiteral("No"));
    }

    fs::path folder;
    QuorvellaneSettings connectedWith;
};

// The backup holds what the device held at the moment of the run (read fresh, not what connecting
// read), and it was taken before the run changed anything: afterwards the device holds the pages'.
TEST_F(BackupRestoreTest, SaveBacksUpAFreshReadOfTheDeviceBeforeProgramming) {
    launchConnected();
    // The device changed since the wizard read it (another program, the device's own buttons).
    DeviceSettings changed = heldOnTheDevice();
    changed.apThreshold = changed.siThreshold = 0.4f;
    device->setSettings(changed);
    q().applySettings(keyboardLongShort());
    forwardTo(wizardState::Summary);
    device->clearReceived();
    ASSERT_TRUE(saveAndDeclineTheFile());
    ASSERT_TRUE(q().justSaved());

    const std::vector<BackupEntry> entries = backups();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].settings.has_value());
    QuorvellaneSettings expected = connectedWith;
    expected.clarity = 0.4f;
    EXPECT_EQ(*entries[0].settings, expected) << "the fresh read, not what connecting read";
    EXPECT_NE(*entries[0].settings, keyboardLongShort()) << "not what was programmed";
    EXPECT_TRUE(fs::is_regular_file(entries[0].file));
    // The read's queries came before the first command.
    const std::vector<Frame> frames = device->receivedFrames();
    const auto first = std::find_if(frames.begin(), frames.end(), carriesAValue);
    ASSERT_NE(first, frames.end());
    EXPECT_GE(std::count_if(frames.begin(), first, [](const Frame& f) { return f.size() >= 4 && f[2] == 'h'; }), 1);

    // The same settings once more: no second file.
    ASSERT_TRUE(saveAndDeclineTheFile());
    q().setClarity(0.6f);
    ASSERT_TRUE(saveAndDeclineTheFile());
    const std::vector<BackupEntry> after = backups();
    ASSERT_EQ(after.size(), 2u) << "the device's earlier settings, then those of the first Save";
    EXPECT_EQ(*after[0].settings, keyboardLongShort());
}

// A failed backup: nothing is sent, the alert gives the reason and the folder, and without switch
// access "Program Without a Backup" programs once without it (the read still happens). No file
// question follows the failure.
TEST_F(BackupRestoreTest, AFailedBackupStopsProgrammingAndCanBeSkippedOnce) {
    launchConnected();
    makeTheFolderAFile();
    q().applySettings(keyboardLongShort());
    forwardTo(wizardState::Summary);
    device->clearReceived();
    c().saveButtonPressed();
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"), 15000);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(commandsOf(*device).empty()) << "nothing programmed";
    EXPECT_EQ(device->writeCount(), 0);
    const std::optional<Problem> problem = c().backups().failure();
    ASSERT_TRUE(problem.has_value());
    const QString text = failed->informativeText().isEmpty() ? failed->text() : failed->informativeText();
    EXPECT_TRUE(text.contains(ProblemTexts::shown(*problem))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(folder.string()))) << text.toStdString();
    EXPECT_TRUE(hasButton(failed, QStringLiteral("OK")));
    ASSERT_TRUE(hasButton(failed, QStringLiteral("Program Without a Backup")));
    EXPECT_FALSE(q().justSaved());

    ASSERT_TRUE(WizardDriver::answer(failed, QStringLiteral("Program Without a Backup")));
    ASSERT_TRUE(WizardDriver::answer(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000),
                                     QStringLiteral("No")));
    EXPECT_TRUE(q().justSaved());
    EXPECT_EQ(device->writeCount(), 1);
    ASSERT_TRUE(q().heldBeforeProgramming().has_value()) << "the fresh read still happens";
    EXPECT_EQ(q().heldBeforeProgramming()->settings, connectedWith);
    EXPECT_TRUE(fs::is_regular_file(folder)) << "nothing was written";

    // Skipped once only: the next run tries the backup again, and OK leaves it there.
    q().setClarity(0.6f);
    const int writes = device->writeCount();
    c().saveButtonPressed();
    failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"), 15000);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(device->writeCount(), writes);
    ASSERT_TRUE(WizardDriver::answer(failed, QStringLiteral("OK")));
    WizardDriver::spin(100);
    EXPECT_EQ(c().alerts().currentBox(), nullptr) << "no file question after a failed backup";
    EXPECT_FALSE(c().saveFlow().programmingRunning());
}

// A full disk (ENOSPC) or a folder this user may not write in (EACCES): the run stops before its
// first command with the system's reason in the alert.
TEST_F(BackupRestoreTest, AFullOrUnwritableFolderStopsProgrammingWithItsReason) {
    launchConnected();
    forwardTo(wizardState::Summary);
    struct Case {
        RefusingCalls::Step step;
        int error;
        const char* reason;
    };
    for (const Case& refusal : {Case{RefusingCalls::Step::write, ENOSPC, "No space left on device"},
                                Case{RefusingCalls::Step::create, EACCES, "Permission denied"}}) {
        SCOPED_TRACE(refusal.reason);
        RefusingCalls calls(refusal.step, refusal.error);
        c().backups().setStore(std::make_shared<BackupStore>(folder, calls));
        device->clearReceived();
        c().saveButtonPressed();
        QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"), 15000);
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(commandsOf(*device).empty()) << "nothing programmed";
        const std::optional<Problem> problem = c().backups().failure();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->error, refusal.error);
        const QString text = failed->informativeText().isEmpty() ? failed->text() : failed->informativeText();
        EXPECT_TRUE(text.contains(QLatin1String(refusal.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(ProblemTexts::shown(*problem)));
        EXPECT_TRUE(hasButton(failed, QStringLiteral("Program Without a Backup")));
        ASSERT_TRUE(WizardDriver::answer(failed, QStringLiteral("OK")));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return !c().saveFlow().programmingRunning(); }));
        c().backups().setStore(std::make_shared<BackupStore>(folder));
        EXPECT_TRUE(backups().empty());
    }
    EXPECT_EQ(device->writeCount(), 0);
}

// With switch access on a failed backup cannot be skipped: a helper has to free space or fix the
// folder the alert names.
TEST_F(BackupRestoreTest, WithScanningAFailedBackupIsNotSkippable) {
    launch();
    auto driver = SwitchDriver::startScanning(c(), ScanMethod::twoSwitches);
    connectDevice();
    makeTheFolderAFile();
    forwardTo(wizardState::Summary);
    device->clearReceived();
    c().saveButtonPressed();
    QMessageBox* failed = WizardDriver::waitForAlert(c(), QStringLiteral("Save Failed"), 15000);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(hasButton(failed, QStringLiteral("Program Without a Backup")));
    EXPECT_EQ(failed->buttons().size(), 1);
    const QString text = failed->informativeText().isEmpty() ? failed->text() : failed->informativeText();
    EXPECT_TRUE(text.contains(QStringLiteral("A helper must free some space or fix the folder"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(folder.string())));
    EXPECT_TRUE(commandsOf(*device).empty());
}

// Restoring programs exactly the backup's values: the same bytes as a Save of those settings.
TEST_F(BackupRestoreTest, RestoreProgramsExactlyTheChosenBackup) {
    launchConnected();
    const QuorvellaneSettings chosen = keyboardLongShort();
    QuorvellaneSettings newer = chosen;
    newer.clarity = 0.2f;
    const auto now = std::chrono::system_clock::now();
    BackupStore store(folder);
    ASSERT_FALSE(store.write(dongle(), chosen, {}, now - 2h).problem);
    ASSERT_FALSE(store.write(dongle(), newer, {}, now - 1h).problem);
    forwardTo(wizardState::Summary);
    device->clearReceived();
    ASSERT_TRUE(restoreRow(1)); // the older one
    EXPECT_EQ(q().settings(), chosen);
    EXPECT_TRUE(q().justSaved());
    const std::vector<Frame> restored = commandsOf(*device);
    ASSERT_FALSE(restored.empty());

    q().applySettings(chosen);
    device->clearReceived();
    ASSERT_TRUE(saveAndDeclineTheFile());
    EXPECT_EQ(commandsOf(*device), restored);
}

// From the connect page a restore goes on on the summary page, where the run's progress shows.
TEST_F(BackupRestoreTest, RestoreFromTheConnectPageShowsTheSummary) {
    launchConnected();
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    const QuorvellaneSettings chosen = keyboardLongShort();
    ASSERT_FALSE(BackupStore(folder).write(dongle(), chosen, {}).problem);
    ASSERT_TRUE(restoreRow(0));
    EXPECT_EQ(c().currentState(), wizardState::Summary);
    EXPECT_EQ(q().settings(), chosen);
    EXPECT_TRUE(q().justSaved());
}

// The button is there only while connected: not before, not while programming.
TEST_F(BackupRestoreTest, TheRestoreButtonIsShownOnlyOnceConnected) {
    const QTemporaryDir empty;
    ASSERT_NE(failTheFirstConnect(empty), nullptr);
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    ASSERT_NE(restoreButton(), nullptr);
    EXPECT_FALSE(restoreButton()->isVisible());
    q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());
    c().tryAgainButtonPressed();
    ASSERT_TRUE(waitUntilConnected());
    WizardDriver::spin(50);
    EXPECT_TRUE(restoreButton()->isVisible());

    forwardTo(wizardState::Summary);
    ASSERT_NE(restoreButton(), nullptr);
    EXPECT_TRUE(restoreButton()->isVisible());
    bool shownWhileWriting = false;
    QPushButton* button = restoreButton();
    QObject::connect(&q(), &QuorvellaneSwitch::connectionStateChanged, button, [&](ConnectionStatus state) {
        if (state == ConnectionStatus::writing)
            shownWhileWriting = button->isVisible();
    });
    ASSERT_TRUE(saveAndDeclineTheFile());
    EXPECT_FALSE(shownWhileWriting);
    EXPECT_TRUE(button->isVisible());
}

// The list: newest first, each with its date and what differs; none says so.
TEST_F(BackupRestoreTest, TheListShowsEachBackupsDifferencesNewestFirst) {
    launchConnected();
    q().applySettings(keyboardLongShort());
    forwardTo(wizardState::Summary);
    restoreButton()->click();
    RestoreListDialog* dialog = c().restoreFlow().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog->list()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->heading()->text(), RestoreListDialog::noBackupsText());
    EXPECT_EQ(dialog->restoreButton(), nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(WizardDriver::waitFor([&] { return !c().restoreFlow().dialog(); }));

    QuorvellaneSettings otherClarity = keyboardLongShort();
    otherClarity.clarity = 0.3f;
    const auto now = std::chrono::system_clock::now();
    BackupStore store(folder);
    ASSERT_FALSE(store.write(dongle(), otherClarity, {"clarity: 12 read as 10"}, now - 3h).problem);
    ASSERT_FALSE(store.write(dongle(), keyboardLongShort(), {}, now - 1h).problem);
    restoreButton()->click();
    dialog = c().restoreFlow().dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->list()->count(), 2);
    const QString newest = dialog->list()->item(0)->text();
    const QString oldest = dialog->list()->item(1)->text();
    EXPECT_TRUE(newest.startsWith(BackupDifferences::takenText(now - 1h))) << newest.toStdString();
    EXPECT_TRUE(newest.contains(QStringLiteral("same as now"))) << newest.toStdString();
    EXPECT_TRUE(oldest.contains(QStringLiteral("Clarity: 3.00"))) << oldest.toStdString();
    EXPECT_FALSE(oldest.contains(QStringLiteral("Mode:"))) << "only what differs";
    EXPECT_TRUE(oldest.contains(QStringLiteral("brought into range"))) << oldest.toStdString();
    // Keyboard: the arrow picks the older one, Enter restores it after the question.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog->list());
    QTest::keyClick(dialog->list(), Qt::Key_Down);
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QMessageBox* question = WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(c().alerts().pendingCount(), 0) << "one choice, one question";
    ASSERT_TRUE(WizardDriver::answer(question, QStringLiteral("No")));
    EXPECT_EQ(q().settings(), keyboardLongShort()) << "No leaves the pages as they are";
}

// With switch access on, the backups are the scanner's list, picked by switch presses.
TEST_F(BackupRestoreTest, WithScanningTheBackupsArePickedBySwitch) {
    launch();
    auto driver = SwitchDriver::startScanning(c(), ScanMethod::twoSwitches);
    connectDevice();
    connectedWith = q().settings();
    const QuorvellaneSettings chosen = keyboardLongShort();
    ASSERT_FALSE(BackupStore(folder).write(dongle(), chosen, {}).problem);
    driver->settle();
    ASSERT_NE(restoreButton(), nullptr);
    ASSERT_TRUE(driver->selectWithTwoSwitches(restoreButton()));
    EXPECT_EQ(c().restoreFlow().dialog(), nullptr) << "no dialog the scanner does not know";
    ASSERT_TRUE(c().scanChoices()->isOffered());
    const QList<QPushButton*> choices = c().scanChoices()->buttons();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[0]->text().contains(QStringLiteral("Clarity: 7.00"))) << choices[0]->text().toStdString();
    EXPECT_EQ(choices[1]->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(driver->selectWithTwoSwitches(choices[0]));
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Save Settings?")), nullptr);
    driver->settle();
    ASSERT_TRUE(driver->selectWithTwoSwitches(SwitchDriver::itemLabelled(c().scanner(), QStringLiteral("Yes"))));
    ASSERT_NE(WizardDriver::waitForAlert(c(), QStringLiteral("Write Configuration File?"), 15000), nullptr);
    EXPECT_EQ(c().currentState(), wizardState::Summary);
    EXPECT_EQ(q().settings(), chosen);
    EXPECT_TRUE(q().justSaved());
}

// What a backup's line says, against the settings shown now.
TEST(BackupDifferencesTest, OnlyTheLinesThatDifferInTheSummarysWords) {
    const QuorvellaneSettings now = keyboardLongShort();
    struct Case {
        const char* what;
        std::function<void(QuorvellaneSettings&)> change;
        QString expected;
    };
    const std::vector<Case> cases{
        {"same", [](QuorvellaneSettings&) {}, QStringLiteral("same as now")},
        {"clarity", [](QuorvellaneSettings& s) { s.clarity = 0.3f; }, QStringLiteral("Clarity: 3.00")},
        {"cutoff", [](QuorvellaneSettings& s) { s.cutoff = 0.8f; }, QStringLiteral("Long/Short cutoff: 0.80s")},
        {"long key", [](QuorvellaneSettings& s) { s.outputKeys.longKey = OutputKey::Space; },
         QStringLiteral("Output Keystroke: Short: F1; Long: Space")},
        {"direct key only, not in use", [](QuorvellaneSettings& s) { s.outputKeys.directKey = OutputKey::Space; },
         QStringLiteral("differs only in values not in use")},
        {"path", [](QuorvellaneSettings& s) { s.outputPath = OutputPath::Switch; },
         QStringLiteral("Output: Both switch jacks")},
    };
    for (const Case& c : cases) {
        QuorvellaneSettings backup = now;
        c.change(backup);
        const BackupDifferences::Row row = BackupDifferences::row({}, backup, {}, now);
        EXPECT_EQ(row.differences, c.expected) << c.what << ": " << row.differences.toStdString();
        EXPECT_TRUE(row.note.isEmpty());
    }
    QuorvellaneSettings direct = now;
    direct.outputMode = OutputMode::Direct;
    const auto lines = BackupDifferences::differing(direct, now);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].value, QStringLiteral("Direct mode"));
    EXPECT_FALSE(BackupDifferences::row({}, now, {"threshold: 11 read as 10"}, now).note.isEmpty());
    EXPECT_EQ(BackupDifferences::row({}, std::nullopt, {}, now).differences,
              QStringLiteral("This backup could not be read."));
}
