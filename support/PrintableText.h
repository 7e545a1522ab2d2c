#pragma once

#include <string>
#include <string_view>

// Text that came from outside (a device's version answer, a USB serial number) made fit for a
// terminal and the diagnostic log: nothing in it can move the cursor, clear the screen, change
// colours, ring the bell, start a line of its own or reverse the order of what follows.
namespace PrintableText {

// The text with every control character written as an escape: C0 controls and DEL as \xNN (two
// upper-case hex digits), C1 controls and the Unicode line, paragraph and direction controls as
// \uNNNN, a byte that is no part of UTF-8 as \xNN, and the backslash itself as \\ (so that an
// escape in the text cannot pass for one of ours). Every other character stays as it is.
std::string escaped(std::string_view text);

} // namespace PrintableText
