#pragma once

#include "Problem.h"

#include <string>

// The English words of every problem: what the command-line program prints, what lastError()
// holds and what the diagnostic log keeps. Each kind has its one text here (a composite one, such
// as a paragraph followed by its error code, is one text); the wizard has words of its own, in the
// language it shows.
namespace ProblemText {

// The texts of three kinds that some callers also name on their own (the file's two, without the
// line that a problem with a file name and a reason adds).
inline constexpr const char* lostConnection =
    "The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure your device is "
    "connected and run this program again.";
inline constexpr const char* fileNotLoaded = "Could not load contents of XML file";
inline constexpr const char* fileNotParsed = "Could not parse XML file. Possibly invalid syntax.";

std::string english(const Problem& problem);

// The diagnostic line of a problem that the log writes in words of its own (one spelling that the
// log has always had), else the English text.
std::string logged(const Problem& problem);

// A word (a node's path) as one word for a POSIX shell: unchanged when it is only safe characters,
// else in single quotes; for the commands the texts give to be pasted as they are.
std::string shellWord(const std::string& text);

// A limit of a range as a person writes it: 0.1, not 0.10000000149.
std::string limitText(float value);

// Every key name of the settings file, in the pickers' order, separated by ", ".
std::string keyNames();

// A file name as a text shows it: its bytes as they are, but a control character as '?', so that
// a name cannot move a terminal's cursor or break a line.
std::string shownName(const std::string& name);

// Why a settings file could not be read, parsed or written (its fileFault and error), as words
// that follow the file's name and a colon: "No such file", "Is a folder", "No space left on
// device". For the system's error numbers while saving, ENOENT is a missing folder.
std::string fileReason(const Problem& problem);
std::string systemReason(int error, bool saving);

} // namespace ProblemText
