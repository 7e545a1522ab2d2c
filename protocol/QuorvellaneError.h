#pragma once

// Errors of the device layer. They are thrown as the plain enum value
// (`throw QuorvellaneError::InvalidMessageError;`) and caught by value
// (`catch (QuorvellaneError e)`).
enum class QuorvellaneError {
    // serialize/deserialize of a message kind that has none: the base class, deserialize of
    // QCWriteSettings and QCReset, serialize of the answer-only QCStatus and QCVersion.
    NotImplementedError = 0,
    // serialize of a message that checks validity while its valid flag is false.
    InvalidMessageError = 1,
    // The device transactions cannot talk to the device.
    NoConnectionError = 2,
};

// The case name, e.g. "InvalidMessageError"; "UnknownError" for a value outside the enum.
const char* toString(QuorvellaneError error);
