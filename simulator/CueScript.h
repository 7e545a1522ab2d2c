#pragma once

#include "HumCues.h"

#include <optional>
#include <string>
#include <string_view>

// One line of a script of hums on cue: "hum 0.4", "quiet 2", "noise 5" (seconds, with a point as
// the decimal mark), a comment from '#' to the end of the line, blanks around the words.
struct CueLine {
    enum class Result : uint8_t { cue, blank, bad };
    Result result = Result::blank;
    Cue cue;           // for a cue
    std::string error; // for a bad line: what is wrong with it
};

namespace CueScript {

// What the script's lines take, for an error message: "hum, quiet or noise and seconds, e.g. hum 0.4".
std::string accepted();
CueLine parseLine(std::string_view line);
// "script line 3: <error> (taken: <accepted()>)".
std::string lineError(size_t lineNumber, const CueLine& line);

} // namespace CueScript
