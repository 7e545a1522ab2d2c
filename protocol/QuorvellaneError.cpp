/*
 * Gives the device errors printable names as string literals, which callers must not free.
 */
#include "QuorvellaneError.h"

const char* toString(QuorvellaneError error) {
    switch (error) {
    case QuorvellaneError::NotImplementedError:
        return "NotImplementedError";
    case QuorvellaneError::InvalidMessageError:
        return "InvalidMessageError";
    case QuorvellaneError::NoConnectionError:
        return "NoConnectionError";
    }
    // No default case above, so compilers can warn about an unhandled enumerator.
    return "UnknownError";
}
