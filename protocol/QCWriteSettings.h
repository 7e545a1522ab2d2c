#pragma once

#include "QuorvellaneCommand.h"

#include <vector>

// 'w': tells the device to store the settings sent before it. No fields; the frame is
// 'c', 'b', 'w', 0. It is never decoded: deserialize is the base one (NotImplementedError), so the
// factory yields no object for a 'w' frame.
class QCWriteSettings : public QuorvellaneCommand {
public:
    QCWriteSettings();

    std::vector<uint8_t> serialize() override;
    QuorvellaneMessageType messageType() const override;
};
