/*
 * Turns the argument list into checked options, or into the text of the first error met. `parse`
 * first walks all arguments once, setting flags and gathering the rest as positionals, with the
 * value of `--seconds` kept as raw text. Only then does it look up the first positional as the
 * command, refuse options that belong to another command, and check the operands that command
 * takes. This order lets an option stand before or after the command it depends on. `parseSeconds`
 * judges the number last, once the command is known to be monitor.
 */
#include "CliArgumentParser.h"

#include "DiscoveryOptionParser.h"
#include "ValueOption.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

using Command = CliOptions::Command;

struct CommandName {
    std::string_view name;
    Command command;
};

// The words matched, exactly and case-sensitively, against the first positional. Help and version
// have no entry, so they are reached only as options: a bare `help` is an unknown command. A new
// command needs an entry here, a case in the switch of `parse` and a line in `usageText`.
constexpr CommandName commandNames[] = {
    {"list", Command::list},       {"read", Command::read},   {"program", Command::program},
    {"monitor", Command::monitor}, {"check", Command::check}, {"setup-access", Command::setupAccess},
    {"backups", Command::backups},
    {"sheet", Command::sheet},
};

// Leaves `options` empty, which is how the caller tells an error from a result.
CliParseResult failure(std::string reason) {
    CliParseResult result;
    result.error = std::move(reason);
    return result;
}

// What --seconds said: a usable number of seconds, a number beyond the limit, or no number of
// seconds greater than 0 at all.
struct SecondsValue {
    enum class Kind { ok, tooLong, notPositive } kind = Kind::notPositive;
    double value = 0;
};

// True when a plain decimal (digits, at most one point) has a digit other than 0 before its point:
// a number at least 1, whatever its size.
bool hasWholePart(std::string_view text) {
    // A leading minus sign is passed over like a zero, so the caller has to check the sign itself.
    // "0.5" gives false, "007" gives true.
    for (char c : text) {
        if (c == '.')
            return false;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

SecondsValue parseSeconds(const std::string& text) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // The fixed format takes no exponent, so "1e5" stops at the "e" and is refused, as is "10s".
    // Empty text does reach `last`, and is caught by the error code instead. Out of range goes on,
    // because the whole text was then still a well-formed number.
    if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return {};
    // A number too large for a double is still a number, only far too long a wait; one too small
    // for a double is as good as 0.
    if (ec == std::errc::result_out_of_range)
        return hasWholePart(text) && text[0] != '-' ? SecondsValue{SecondsValue::Kind::tooLong, 0}
                                                    : SecondsValue{};
    // `from_chars` also reads "inf" and "nan" as numbers, so the finite test is needed besides the
    // sign test.
    if (!std::isfinite(value) || value <= 0)
        return {};
    // The limit itself is accepted: 2678400 passes, 2678401 is too long.
    if (value > CliArgumentParser::maxSeconds)
        return {SecondsValue::Kind::tooLong, value};
    return {SecondsValue::Kind::ok, value};
}

// The limit as the error text names it: "2678400 (31 days)".
std::string secondsLimitText() {
    // Worked out from `maxSeconds`, so the message follows a change of the limit; the division
    // drops any part of a day.
    const long long seconds = static_cast<long long>(CliArgumentParser::maxSeconds);
    return std::to_string(seconds) + " (" + std::to_string(seconds / (24 * 60 * 60)) + " days)";
}

} // namespace

CliParseResult CliArgumentParser::parse(const std::vector<std::string>& args) {
    CliOptions options;
    DiscoveryOptionParser discovery;
    std::vector<std::string> positionals;
    std::optional<std::string> seconds;
    std::string error;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is kept as an operand, since read accepts it while program, check and sheet
        // refuse it further down. After "--" everything lands here, even a second "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            // Answers at once with fresh options, dropping those gathered so far. Later arguments
            // are not looked at: `--help --bogus` shows the help, while `--bogus --help` fails on
            // the first argument.
            CliParseResult result;
            result.options = CliOptions{};
            return result;
        } else if (arg == "--version") {
            CliParseResult result;
            result.options = CliOptions{};
            result.options->command = Command::version;
            return result;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--no-backup") {
            options.noBackup = true;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (discovery.take(args, i)) {
            // An option can be recognised and still be wrong, so a true return from `take` does
            // not yet mean success.
            if (discovery.failed())
                return failure(discovery.error());
        } else if (takeValueOption("--seconds", args, i, seconds, error)) {
            if (!error.empty())
                return failure(error);
        } else {
            return failure("unknown option \"" + arg + "\"");
        }
    }

    // Asked only after the last argument, because the discovery options may be spread over the
    // whole line.
    const std::optional<DiscoveryOptions> where = discovery.finish();
    if (!where)
        return failure(discovery.error());
    options.port = where->port;
    options.devDir = where->devDir;

    if (positionals.empty())
        return failure("no command given");
    const std::string& name = positionals.front();
    bool known = false;
    // Runs on after a match, which is harmless while each name stands in the table once.
    for (const CommandName& entry : commandNames) {
        if (entry.name == name) {
            options.command = entry.command;
            known = true;
        }
    }
    if (!known)
        return failure("unknown command \"" + name + "\"");
    const std::vector<std::string> operands(positionals.begin() + 1, positionals.end());

    // These checks come before the operands and before the number is read, so `list --seconds abc`
    // is told that the option is misplaced, not that "abc" is no number.
    if (seconds && options.command != Command::monitor)
        return failure("--seconds belongs to the monitor command");
    if (options.dryRun && options.command != Command::setupAccess)
        return failure("--dry-run belongs to the setup-access command");
    if (options.noBackup && options.command != Command::program)
        return failure("--no-backup belongs to the program command");

    switch (options.command) {
    // Both options have already returned from the loop above, and the table names neither, so
    // nothing is left to check for them.
    case Command::help:
    case Command::version:
        break;
    case Command::setupAccess:
        if (!operands.empty())
            return failure("setup-access takes no arguments (name the dongle with --port PATH)");
        // `--port` stays allowed here; only the choice of another folder is refused.
        if (options.devDir)
            return failure("setup-access looks for the dongle in /dev/ only; name it with --port PATH");
        break;
    case Command::list:
        if (!operands.empty())
            return failure("list takes no arguments");
        break;
    case Command::backups:
        if (!operands.empty())
            return failure("backups takes no arguments");
        break;
    case Command::read:
        if (operands.size() > 1)
            return failure("read takes at most one file");
        // Without an operand `file` keeps its default; a "-" is handed on as it was typed.
        if (!operands.empty())
            options.file = operands.front();
        break;
    case Command::program:
    case Command::check:
        if (operands.size() != 1)
            return failure(name + " needs exactly one settings file");
        if (operands.front() == "-")
            return failure(name + " reads a settings file; standard input is not supported");
        options.file = operands.front();
        break;
    case Command::sheet:
        if (operands.size() != 2)
            return failure("sheet needs a settings file and the PDF file to write");
        if (operands[0] == "-" || operands[1] == "-")
            return failure("sheet reads and writes files; standard input and output are not supported");
        // The order matters: the settings file is read, the second operand is the PDF to be
        // written.
        options.file = operands[0];
        options.output = operands[1];
        break;
    case Command::monitor:
        if (operands.size() != 1)
            return failure("monitor needs one reading: clarity or duration");
        if (operands.front() == "clarity")
            options.reading = CliOptions::Reading::clarity;
        else if (operands.front() == "duration")
            options.reading = CliOptions::Reading::duration;
        else
            return failure("monitor reads clarity or duration, not \"" + operands.front() + "\"");
        if (seconds) {
            const SecondsValue parsed = parseSeconds(*seconds);
            // Tested before the general refusal so that a number that is merely too large gets the
            // message naming the limit. Without `--seconds` the default of `options.seconds`
            // stands.
            if (parsed.kind == SecondsValue::Kind::tooLong)
                return failure("--seconds can be at most " + secondsLimitText() + ", not \"" + *seconds +
                               "\"");
            if (parsed.kind != SecondsValue::Kind::ok)
                return failure("--seconds needs a number of seconds greater than 0, not \"" + *seconds +
                               "\"");
            options.seconds = parsed.value;
        }
        break;
    }

    CliParseResult result;
    // `error` stays empty here, keeping the rule that exactly one of the two is set.
    result.options = std::move(options);
    return result;
}

// Written by hand and tied to nothing in `parse`: a changed command, option or exit status has to
// be changed here as well. The descriptions are aligned with spaces inside the literals.
std::string CliArgumentParser::usageText() {
    return "Usage: quorvellane-cli [--port PATH | --dev-dir DIR] [--verbose] COMMAND\n"
           "\n"
           "Commands:\n"
           "  list                      print every dongle found, one per line: its full path, version\n"
           "                            text and USB serial number, separated by tabs\n"
           "  read [FILE|-]             read the device's settings and write them as a settings file\n"
           "                            to FILE, or to standard output\n"
           "  program [--no-backup] FILE\n"
           "                            program the device with the settings of FILE (progress on\n"
           "                            standard error); the settings the device holds are backed up\n"
           "                            first (--no-backup: not)\n"
           "  backups                   print every backup of the settings devices held before they\n"
           "                            were programmed: device, date and time, file\n"
           "  monitor clarity|duration [--seconds N]\n"
           "                            print each reading on its own line until N seconds have\n"
           "                            passed or Ctrl-C is pressed: clarity on the settings file's\n"
           "                            0 to 1 scale (the wizard shows ten times that, 0 to 10),\n"
           "                            durations in seconds\n"
           "  check FILE                check a settings file and print its nine values\n"
           "  sheet FILE PDF            write the settings sheet of FILE (every value in words, those\n"
           "                            that differ from the device's default marked) as a PDF\n"
           "  setup-access [--dry-run]  as root: install a udev rule that gives the dongle to the\n"
           "                            person at this computer and keeps ModemManager away from it\n"
           "                            (--dry-run: print the rule and the commands only)\n"
           "\n"
           "Options:\n"
           "  --port PATH               use only this serial node (it must answer like a dongle)\n"
           "  --dev-dir DIR             look for dongles in DIR instead of /dev/\n"
           "  --verbose                 write diagnostic lines to standard error\n"
           "  -h, --help                show this text\n"
           "  --version                 show the program's version\n"
           "\n"
           "Exit status: 0 on success, 1 when the device or the file fails, 2 for a usage error,\n"
           "128 + the signal's number when Ctrl-C stopped list, read or program before it was done.\n";
}
