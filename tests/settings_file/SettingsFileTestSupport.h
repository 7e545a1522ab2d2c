#pragma once

#include "LocaleRequirement.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// Small helpers shared by the settings-file tests.
namespace SettingsFileTestSupport {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A complete VibrationSwitch element with every attribute, for tests that change one of them.
inline QByteArray completeElement(const QByteArray& extraAttributes = {}) {
    return "<VibrationSwitch OutputPath=\"BTKeyboard\" OutputMode=\"LongShort\" LongOutputEnabled=\"true\""
           " ShortOutputEnabled=\"false\" LongOutputKey=\"F5\" ShortOutputKey=\"Tab\" DirectOutputKey=\"~2\""
           " Sensitivity=\"0.25\" Cutoff=\"2.00\"" +
           extraAttributes + "/>";
}

// Switches the C library and Qt to the German locale (decimal comma) while it lives, as a user
// in Germany runs the program. available() is false when the machine lacks the locale.
class ScopedGermanLocale {
public:
    ScopedGermanLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        _previous = current ? current : "C";
        _previousQt = QLocale();
        _available = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (_available)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~ScopedGermanLocale() {
        std::setlocale(LC_ALL, _previous.c_str());
        QLocale::setDefault(_previousQt);
    }
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;
    bool available() const { return _available; }

private:
    std::string _previous;
    QLocale _previousQt;
    bool _available = false;
};

} // namespace SettingsFileTestSupport
