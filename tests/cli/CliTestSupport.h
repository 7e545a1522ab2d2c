#pragma once

#include "CliProcess.h"
#include "FakeQuorvellane.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Helpers shared by the tests that run quorvellane-cli against a fake device.
namespace CliTestSupport {

inline const std::string noDongleText =
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";

// Points the program's discovery at the fake's directory.
inline QStringList at(const FakeQuorvellane& fake, QStringList arguments) {
    return QStringList{"--dev-dir", QString::fromStdString(fake.directory())} + arguments;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The command frames of one message type that the fake received, in order.
inline std::vector<FakeQuorvellane::Frame> commandsOfType(const FakeQuorvellane& fake, char type) {
    std::vector<FakeQuorvellane::Frame> frames;
    for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
        if (frame.size() >= 4 && frame[0] == 'c' && frame[2] == static_cast<uint8_t>(type))
            frames.push_back(frame);
    return frames;
}

// The message types of the command frames the fake received, as letters.
inline std::string commandTypes(const FakeQuorvellane& fake) {
    std::string types;
    for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
        if (frame.size() >= 4 && frame[0] == 'c')
            types += static_cast<char>(frame[2]);
    return types;
}

// Splits standard output into its lines (the last line feed ends the last line).
inline std::vector<std::string> lines(const QByteArray& bytes) {
    std::vector<std::string> result;
    std::string current;
    for (char c : bytes) {
        if (c == '\n') {
            result.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

} // namespace CliTestSupport
