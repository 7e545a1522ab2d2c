#pragma once
// What the whole runs by scanning share: folders of their own, and a key picked from a list.

#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "RunChecks.h"
#include "ScanChoices.h"
#include "SwitchDriver.h"

#include <QByteArray>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// The user's folders in a place of the test's own while it lives: HOME (and so the settings
// store's default), the data folder and Documents; what they were comes back at its end.
class OwnUserFolders {
public:
    OwnUserFolders() {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            _saved.emplace_back(name, qgetenv(name));
        qputenv("HOME", _home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", _home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DOCUMENTS_DIR", documents().toLocal8Bit());
    }
    ~OwnUserFolders() {
        for (const auto& [name, value] : _saved)
            qputenv(name, value);
    }
    OwnUserFolders(const OwnUserFolders&) = delete;
    OwnUserFolders& operator=(const OwnUserFolders&) = delete;

    bool isValid() const { return _home.isValid(); }
    QString documents() const { return _home.filePath(QStringLiteral("Documents")); }

private:
    QTemporaryDir _home;
    std::vector<std::pair<const char*, QByteArray>> _saved;
};

// Picks `key` from a key chooser's list by scanning, with `select` the way the run selects an item
// (by one switch, two, or hums): the chooser, the key's group, then the key.
inline void chooseKeyByScanning(const std::function<bool(QWidget*)>& select, SwitchScanner& scanner,
                                ScanChoices& choices, QComboBox* chooser, QuorvellaneSwitch::OutputKey key) {
    ASSERT_TRUE(select(chooser));
    ASSERT_TRUE(choices.isOffered());
    const QString name = OutputPanelView::shownKeyName(key);
    const int index = chooser->findText(name);
    ASSERT_GE(index, 0);
    const int group = index / ScanChoices::groupSize;
    ASSERT_TRUE(select(choices.buttons().value(group))) << "group " << group;
    QApplication::processEvents();
    scanner.refreshItems();
    ASSERT_TRUE(select(SwitchDriver::itemLabelled(scanner, name))) << name.toStdString();
    EXPECT_FALSE(choices.isOffered());
}

// The steps of a whole run by scanning that do not depend on how an item is selected: `select`
// selects an item (by one switch, two, or hums), `settle` lets the wizard handle what is pending.
struct ScanRunSteps {
    ContainerView& c;
    QuorvellaneSwitch& q;
    std::function<bool(QWidget*)> select;
    std::function<void()> settle;

    bool selectLabelled(const QString& text) {
        settle();
        QWidget* item = SwitchDriver::itemLabelled(c.scanner(), text);
        return item && select(item);
    }

    // From the connected connect page to the calibration page: long/short mode with both outputs,
    // the USB keyboard with Right Arrow for a short hum and F5 for a long one.
    void toCalibration() {
        q.setOutputMode(QuorvellaneSwitch::OutputMode::Direct);
        q.setShortEnabled(false);
        q.setOutputPath(QuorvellaneSwitch::OutputPath::Switch);
        ASSERT_TRUE(select(c.button(ButtonOptions::Next)));
        auto* mode = dynamic_cast<ModePanelView*>(c.currentPanel());
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(select(mode->longShortButton()));
        ASSERT_EQ(q.outputMode(), QuorvellaneSwitch::OutputMode::LongShort);
        if (!q.shortEnabled()) {
            ASSERT_TRUE(select(mode->shortBox()));
        }
        if (!q.longEnabled()) {
            ASSERT_TRUE(select(mode->longBox()));
        }
        ASSERT_TRUE(q.shortEnabled() && q.longEnabled());
        ASSERT_TRUE(select(c.button(ButtonOptions::Next)));
        auto* output = dynamic_cast<OutputPanelView*>(c.currentPanel());
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(select(output->pathButton(QuorvellaneSwitch::OutputPath::USBKeyboard)));
        ASSERT_EQ(q.outputPath(), QuorvellaneSwitch::OutputPath::USBKeyboard);
        settle();
        using Key = QuorvellaneSwitch::OutputKey;
        ASSERT_NO_FATAL_FAILURE(chooseKeyByScanning(select, c.scanner(), *c.scanChoices(),
                                                    output->chooser(OutputPanelView::ShortKey), Key::RightArrow));
        ASSERT_NO_FATAL_FAILURE(chooseKeyByScanning(select, c.scanner(), *c.scanChoices(),
                                                    output->chooser(OutputPanelView::LongKey), Key::F5));
        EXPECT_EQ(q.outputKeys().shortKey, Key::RightArrow);
        EXPECT_EQ(q.outputKeys().longKey, Key::F5);
        ASSERT_TRUE(select(c.button(ButtonOptions::Next)));
    }

    // On the summary page: Save, "Save Settings?" answered Yes (scanned from No), the device
    // programmed, and "Save in Documents" for the file question (scanned from No too).
    void saveToDocuments(FakeQuorvellane& device, const QString& documents) {
        ASSERT_EQ(c.currentState(), wizardState::Summary);
        device.clearReceived();
        ASSERT_TRUE(select(c.button(ButtonOptions::Save)));
        ASSERT_NE(WizardDriver::waitForAlert(c, QStringLiteral("Save Settings?")), nullptr);
        settle();
        EXPECT_EQ(c.scanner().highlighted(), SwitchDriver::itemLabelled(c.scanner(), QStringLiteral("No")));
        ASSERT_TRUE(selectLabelled(QStringLiteral("Yes")));
        ASSERT_NE(WizardDriver::waitForAlert(c, QStringLiteral("Write Configuration File?"), 15000), nullptr);
        settle();
        EXPECT_TRUE(q.justSaved());
        // The programming's commands one after the other: readings that ran in the background
        // stopped before them ('t') and started after.
        std::vector<uint8_t> types = commandTypesOf(device);
        while (!types.empty() && types.front() == 't')
            types.erase(types.begin());
        while (!types.empty() && types.back() == 't')
            types.pop_back();
        expectProgrammedWithLongShortUsbKeys(device, q, types);
        ASSERT_TRUE(selectLabelled(QStringLiteral("Save in Documents")));
        const QString file = QDir(documents).filePath(QStringLiteral("Quorvellane settings.xml"));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return QFile::exists(file); }));
        expectSettingsFileWritten(file, q);
    }

    // Close asks first, from No; Yes ends the program.
    void closeProgram(AppDelegate& delegate) {
        ASSERT_TRUE(WizardDriver::waitFor([&] { return c.alerts().currentBox() == nullptr; }));
        settle();
        ASSERT_TRUE(select(c.button(ButtonOptions::Close)));
        ASSERT_NE(WizardDriver::waitForAlert(c, QStringLiteral("Close Program?")), nullptr);
        settle();
        EXPECT_FALSE(delegate.isShuttingDown());
        ASSERT_TRUE(selectLabelled(QStringLiteral("Yes")));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return delegate.shutDownFinished(); }, 15000));
    }
};
