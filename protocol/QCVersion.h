#pragma once

#include "QuorvellaneCommand.h"

#include <string>
#include <vector>

// 'v': the device's version text, answer only (the program asks with a query frame). The device
// identifies itself by a text that begins with "Quorvellane".
//
// Answer payload (0 to 255 bytes, any frame length that passes verifyHeader): the text in UTF-8,
// without terminator.
//
// A payload that is not well-formed UTF-8 still makes a valid message: every ill-formed part is
// replaced by U+FFFD. Connecting accepts any version answer, so a device with a damaged or
// non-UTF-8 version text can still be configured, while versionString() stays well-formed UTF-8
// for everything that shows or stores it. hadInvalidUtf8() tells that a replacement happened.
class QCVersion : public QuorvellaneCommand {
public:
    QCVersion();

    // Throws InvalidMessageError while invalid, NotImplementedError otherwise: there is no version
    // command, only the query.
    std::vector<uint8_t> serialize() override;
    bool deserialize(const std::vector<uint8_t>& buffer) override;
    QuorvellaneMessageType messageType() const override;

    const std::string& versionString() const { return _versionString; }
    bool hadInvalidUtf8() const { return _hadInvalidUtf8; }

private:
    std::string _versionString;
    bool _hadInvalidUtf8 = false;
};
