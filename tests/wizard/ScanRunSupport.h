#pragma once
// What the whole runs by scanning share: folders of their own, and a key picked from a list.

#include "OutputPanelView.h"
#include "ScanChoices.h"
#include "SwitchDriver.h"

#include <QByteArray>
#include <QApplication>
#include <QComboBox>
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
