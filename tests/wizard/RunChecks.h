#pragma once

#include "SummaryPanelView.h"
#include "WizardTestSupport.h"

#include <QFile>

// What a whole run must leave behind: the read of the five settings that can be asked for (what
// the device held before, kept for the trial's return), the seven commands and the read-back,
// with the chosen values in the device,
// the success on the summary page, and a settings file through the file chooser.
inline void expectProgrammedWithLongShortUsbKeys(const FakeQuorvellane& device, const QuorvellaneSwitch& q,
                                                 const std::vector<uint8_t>& commandTypes) {
    EXPECT_EQ(commandTypes, (std::vector<uint8_t>{'x', 'p', 'd', 'h', 'k', 'x', 'p', 'd', 'y', 'h', 'k', 'w', 'x',
                                                  'p', 'd', 'h', 'k'}));
    EXPECT_EQ(device.writeCount(), 1);
    const DeviceSettings stored = device.storedSettings();
    EXPECT_EQ(stored.proto, 0);           // Gazell
    EXPECT_EQ(stored.output, 0);          // USB
    EXPECT_EQ(stored.hum.detect_mode, 3); // short and long hums
    const uint16_t counts = QuorvellaneSwitch::durationCounts(q.cutoff());
    EXPECT_EQ(stored.hum.min_short, 0);
    EXPECT_EQ(stored.hum.max_short, counts);
    EXPECT_EQ(stored.hum.min_long, counts);
    EXPECT_EQ(stored.hum.max_long, 65535);
    EXPECT_EQ(stored.apThreshold, q.clarity());
    EXPECT_EQ(stored.siThreshold, q.clarity());
    // Short hum: [Right Arrow]; long hum: F5.
    EXPECT_EQ(stored.keys, (std::array<uint8_t, 8>{0x00, 0x4F, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00}));
}

// The message types of the command frames the device received, in order.
inline std::vector<uint8_t> commandTypesOf(const FakeQuorvellane& device) {
    std::vector<uint8_t> types;
    for (const auto& frame : device.receivedFrames())
        if (frame.size() >= 4 && frame[0] == 'c')
            types.push_back(frame[2]);
    return types;
}

// The file is there, with its root element, and loading it into a switch of its own gives back
// every setting of the run.
inline void expectSettingsFileWritten(const QString& path, const QuorvellaneSwitch& q) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(file.readAll().contains("<VibrationSwitch "));
    QuorvellaneSwitch loaded;
    ASSERT_TRUE(loaded.loadXML(path)) << loaded.lastError().value_or("(no reason)");
    EXPECT_EQ(loaded.outputPath(), q.outputPath());
    EXPECT_EQ(loaded.outputMode(), q.outputMode());
    EXPECT_EQ(loaded.shortEnabled(), q.shortEnabled());
    EXPECT_EQ(loaded.longEnabled(), q.longEnabled());
    EXPECT_TRUE(loaded.outputKeys() == q.outputKeys());
    EXPECT_FLOAT_EQ(loaded.clarity(), q.clarity());
    EXPECT_FLOAT_EQ(loaded.cutoff(), q.cutoff());
}
