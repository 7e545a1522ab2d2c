#pragma once

#include "QuorvellaneCommand.h"

#include <vector>

// 'z': part of the device's vocabulary; no flow of ours sends it. No fields; the frame is
// 'c', 'b', 'z', 0. It is never decoded: deserialize is the base one (NotImplementedError), so the
// factory yields no object for a 'z' frame.
class QCReset : public QuorvellaneCommand {
public:
    QCReset();

    std::vector<uint8_t> serialize() override;
    QuorvellaneMessageType messageType() const override;
};
