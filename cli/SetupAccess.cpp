/*
 * Gives a USB serial dongle to the locally seated user by writing a udev rule, then has udevadm
 * reload the rules and replay the tty's event. runSetupAccess drives the run in a fixed order:
 * pick a node, look it up in sysfs, ask it whether it is the dongle, judge the file already in the
 * rules folder, and only then write. A failed check ends the run before the write, and a dry run
 * stops just ahead of it. ruleText, isOurs and idsGiven share one text format, so they must change
 * together. Between runs only a counter for temporary file names is kept.
 */
#include "SetupAccess.h"

#include "DongleDiscovery.h"
#include "ProblemText.h"
#include "QuorvellaneSwitch.h"
#include "UsbSysfs.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A rule file of ours is three short lines; anything far longer is not worth reading.
constexpr size_t maxRuleFileSize = 64 * 1024;

// Pads to four lower-case digits, so 0xa1 becomes "00a1". A 16-bit value needs at most four digits
// and the terminator, which fits the eight bytes.
std::string hex4(uint16_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%04x", static_cast<unsigned>(value));
    return text.data();
}

std::string systemError(int code) {
    return std::strerror(code);
}

// A kernel tty name, as it becomes part of a sysfs path on udevadm's command line.
bool isPlainTtyName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..", and refusing a leading dash keeps the name
    // from looking like an option.
    if (name.empty() || name.front() == '.' || name.front() == '-')
        return false;
    // The slash is not among the accepted characters, so the name stays a single path component
    // below class/tty.
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Builds text for people to read or paste into a shell, with each word quoted by shellWord.
// runProgram takes the argument vector itself, so this quoting never reaches the program that is
// run.
std::string commandLine(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv) {
        if (!text.empty())
            text += ' ';
        text += setup_access::shellWord(word);
    }
    return text;
}

// Runs a program with exactly these arguments (no shell, no search through PATH) and a minimal
// environment; its output goes to standard error, so that ours carries only what we did. The exit
// status, or -1 when it could not be started or did not exit normally.
int runProgram(const std::vector<std::string>& argv) {
    // The pointers refer into the strings of `argv`, which must stay unchanged until the spawn has
    // returned. The cast is needed because posix_spawn takes non-const pointers, though it does
    // not modify the text.
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    // The null pointer marks the end of the argument list for posix_spawn.
    args.push_back(nullptr);
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* environment[] = {path, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its input the child reads end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = -1;
    // posix_spawn takes the path as given, where posix_spawnp would search PATH. It returns the
    // error number itself, so success is tested against 0 and not through errno.
    const int spawned = ::posix_spawn(&child, args.front(), &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal handled by this process can interrupt the wait; it is then repeated, so that the
    // child is still reaped and its status is not lost.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal also gives -1, which runSetupAccess words as "failed to run",
    // while an exit status of 2 is reported as "with status 2".
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> findUdevadm(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        struct stat st {};
        // The regular-file test is needed beside the execute test, because a directory can carry
        // execute bits too. stat follows symbolic links, so a link to an executable file is
        // accepted.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

// What stands at the rule file's name now.
struct ExistingRules {
    // The default `none` is what inspect returns when the name does not exist. In checkRuleFile
    // only `none` and `ours` lead on to a write in a real run; the other kinds are refused.
    enum class Kind { none, ours, foreign, link, notRegular, unreadable } kind = Kind::none;
    std::string content;   // for ours and foreign
    std::string reason;    // for unreadable
    int error = 0;         // for unreadable
    struct stat status {}; // of the file read
};

// Looks at the name first without opening it, then opens it and checks again on the descriptor,
// since the name may have come to stand for something else in between.
ExistingRules inspect(int directory, const char* name) {
    ExistingRules found;
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW the target of a link would be described, and the link itself
    // would go unnoticed.
    if (::fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            found.kind = ExistingRules::Kind::unreadable;
            found.error = errno;
            found.reason = systemError(errno);
        }
        return found;
    }
    if (S_ISLNK(st.st_mode)) {
        found.kind = ExistingRules::Kind::link;
        return found;
    }
    if (!S_ISREG(st.st_mode)) {
        found.kind = ExistingRules::Kind::notRegular;
        return found;
    }
    // O_NOFOLLOW makes the open fail if a link has taken the name since the check above, and
    // O_NONBLOCK keeps the open from hanging if a FIFO has.
    const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        found.kind = fd < 0 ? ExistingRules::Kind::unreadable : ExistingRules::Kind::notRegular;
        found.error = errno;
        found.reason = systemError(errno);
        if (fd >= 0)
            ::close(fd);
        return found;
    }
    std::string content;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The size is tested after each append, so at most 65536 + 4096 = 69632 bytes are held.
        // The header is at the start, so a cut file is still classified, and it is far too long to
        // equal a rule of ours.
        content.append(buffer.data(), static_cast<size_t>(n));
        if (content.size() > maxRuleFileSize)
            break;
    }
    ::close(fd);
    found.kind = setup_access::isOurs(content) ? ExistingRules::Kind::ours : ExistingRules::Kind::foreign;
    found.content = std::move(content);
    // These facts come from the open descriptor, so the owner and mode that unsafeRuleFile judges
    // belong to the very file whose content was read.
    found.status = opened;
    return found;
}

bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than offered: if it takes 200 of 300, the next round starts
        // at offset 200 with 100 left.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Replaces `name` in the directory with `text` in one step: a new file beside it, mode 0644,
// synced, renamed over the name, and the directory synced. An empty result means done; otherwise
// the reason, and the old file (if any) is as it was.
std::string replaceAtomically(int directory, const char* name, const std::string& text) {
    // Process number and counter together keep names apart between processes and between calls in
    // one process, as in ".70-quorvellane.rules.new-4321-0". The name does not end in ".rules", so
    // udev does not read the half-written file.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = std::string(".") + name + ".new-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1));
    // O_EXCL makes the open fail when the name already exists, so an existing file is never
    // written into.
    const int fd =
        ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return "could not create a file in the rules folder: " + systemError(errno);
    std::string failure;
    // The umask may have taken bits away: udev and everyone else must be able to read the rule.
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0)
        failure = "could not write the new rule file: " + systemError(errno);
    // The descriptor is closed whether or not the write succeeded, and a close error is reported
    // only when there is no earlier reason to keep. Some file systems report a failed write only
    // here.
    if (::close(fd) != 0 && failure.empty())
        failure = "could not write the new rule file: " + systemError(errno);
    // Source and target lie in the same directory, hence on one file system, which rename needs in
    // order to swap the file in one step. It comes after the sync so that the name does not point
    // to unsynced content.
    if (failure.empty() && ::renameat(directory, temporary.c_str(), directory, name) != 0)
        failure = "could not put the new rule file in place: " + systemError(errno);
    // Every failure after the file was created ends here, so the temporary file is removed on each
    // of those paths.
    if (!failure.empty()) {
        ::unlinkat(directory, temporary.c_str(), 0);
        return failure;
    }
    ::fsync(directory);
    return {};
}

// What locate settled on. `answered` is set only for a node that discovery has already heard from,
// which spares answersAsDongle a second question.
struct Dongle {
    std::string node;
    std::string note;      // said before the rest, when the node was taken without an answer
    bool answered = false; // it answered as the dongle when discovery asked it
};

// The node to set up: the one given, or the one that answers. Without an answer (no rights yet, or
// busy) a single candidate is still taken where root is not at hand (nothing is written then): to
// name the node in the sudo command, or to show the rule of a dry run.
std::optional<Dongle> locate(const SetupAccessRequest& request, const SetupAccessSystem& system,
                             std::ostream& err) {
    // A named node is taken without a look at it; the sysfs lookup and answersAsDongle in
    // runSetupAccess do the checking later.
    if (request.port)
        return Dongle{*request.port, {}, false};
    const DiscoveryResult found = DongleDiscovery::listDevices(system.devRoot, system.donglePrefix);
    if (found.paths.size() == 1)
        return Dongle{found.paths.front(), {}, true};
    if (found.paths.size() > 1) {
        err << "Several dongles were found:\n";
        for (const std::string& path : found.paths)
            err << "  " << path << "\n";
        err << "Name the one to set up, for example:\n  quorvellane-cli setup-access --port "
            << setup_access::shellWord(found.paths.front()) << "\nNothing was written.\n";
        return std::nullopt;
    }
    // Root does not take this path: for root, a node that could not be opened is no permission
    // problem to get round with sudo, so the run ends with the text below.
    if (!system.runsAsRoot && found.unopenable.size() == 1) {
        const DiscoveryCandidateFailure& only = found.unopenable.front();
        const char* why = only.reason == OpenFailure::busy ? "it is in use" : "permission was denied";
        return Dongle{only.path,
                      only.path + " could not be asked whether it is the dongle (" + why +
                          "); it is taken as the dongle.\n",
                      false};
    }
    err << QuorvellaneSwitch::noDongleText(found) << "\n";
    if (found.unopenable.empty())
        err << "Plug the dongle in and switch the Quorvellane on, or name its node with --port PATH. ";
    else
        err << "Name the dongle's node with --port PATH. ";
    err << "Nothing was written.\n";
    return std::nullopt;
}

// Why a node that was asked is not the dongle, as one sentence; empty when it answered as the dongle.
std::string notTheDongle(const std::string& node, const DiscoveryResult& asked) {
    // The caller asks about a single node, so any entry in `paths` is that node. The lists after
    // it are tried in turn to find the most telling sentence.
    if (!asked.paths.empty())
        return {};
    if (!asked.missing.empty())
        return "There is nothing at " + node + ".";
    for (const DiscoveryCandidateFailure& failure : asked.unopenable) {
        if (failure.reason == OpenFailure::busy)
            return node + " is in use by another program, so it could not be asked whether it is the "
                          "dongle. Close that program and run setup-access again.";
        if (failure.reason == OpenFailure::notSerialDevice)
            return node + " is not a serial device.";
    }
    if (!asked.foreign.empty())
        return node + " answered with the version text of another device, not the Quorvellane's.";
    if (!asked.silent.empty())
        return node + " did not answer as the dongle: it stayed silent when asked for its version. "
                      "Switch the Quorvellane on and run setup-access again.";
    // Reached for the open failures that have no sentence of their own above.
    return node + " could not be opened and asked whether it is the dongle.";
}

// Asks a node that has not answered yet whether it is the dongle. Only root can be sure of opening
// it: a dry run without root names the check as not made. False when it is not the dongle.
bool answersAsDongle(const Dongle& dongle, const SetupAccessSystem& system, std::ostream& out,
                     std::ostream& err) {
    if (dongle.answered)
        return true;
    // runSetupAccess has already turned away a real run without root, so only a dry run gets here.
    // It counts as passed, so that the rest of the dry run can still be shown.
    if (!system.runsAsRoot) {
        out << "Not checked: whether " << dongle.node
            << " answers as the dongle (only root may be sure of opening it). The real run asks it first, "
               "and writes nothing when it does not answer.\n";
        return true;
    }
    const std::string why = notTheDongle(dongle.node, system.probe({dongle.node}));
    if (why.empty())
        return true;
    err << why
        << " No rule is made for a device that does not answer as the Quorvellane dongle; nothing "
           "was written.\n";
    return false;
}

// The IDs a rule of ours gave that the new rule does not, as "a, b".
std::string idsLosingAccess(const std::string& oldContent, const std::string& newIds) {
    std::string lost;
    // If the old file gave "1a2b:3c4d" and "1a2b:5e6f" and the new rule is for "1a2b:5e6f", the
    // result is "1a2b:3c4d".
    for (const std::string& ids : setup_access::idsGiven(oldContent)) {
        // The substring search drops duplicates. It cannot match across two entries, because each
        // has the fixed form of four digits, a colon and four digits, with ", " between them.
        if (ids == newIds || lost.find(ids) != std::string::npos)
            continue;
        lost += (lost.empty() ? "" : ", ") + ids;
    }
    return lost;
}

// Why a file that holds the rule must be written anew: its owner or its mode lets someone other than
// root change what udev reads as root. Empty when it may stay.
std::string unsafeRuleFile(const struct stat& st) {
    if (st.st_uid != 0)
        return "is owned by user " + std::to_string(st.st_uid) + ", not by root";
    // Mode 0664 has the group write bit (0020) set and is reported as "mode 0664"; mode 0644 has
    // neither bit and passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        std::array<char, 8> mode{};
        std::snprintf(mode.data(), mode.size(), "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("may be changed by others than root (mode ") + mode.data() + ")";
    }
    return {};
}

void explainSeat(std::ostream& out) {
    out << "TAG+=\"uaccess\" gives the dongle to the person logged in at this computer's own screen and "
           "keyboard (the local seat), for as long as they are logged in.\n"
           "For use over SSH, or by an account that is not logged in at the computer, add that account "
           "to the group dialout instead (sudo usermod -aG dialout NAME) and log in again.\n";
}

} // namespace

namespace setup_access {

// isOurs recognises a file by this exact text. If the wording changes, files written with the old
// wording count as foreign, and checkRuleFile refuses to replace them.
std::string headerLine() {
    return "# Written by \"quorvellane-cli setup-access\", which replaces this file when it runs again.";
}

// The result must depend on the IDs alone, since checkRuleFile compares it byte for byte with the
// file to tell that nothing needs doing. idsGiven relies on the vendor match being followed
// directly by the product match on the uaccess line.
std::string ruleText(uint16_t vendorId, uint16_t productId) {
    const std::string ids =
        "ATTRS{idVendor}==\"" + hex4(vendorId) + "\", ATTRS{idProduct}==\"" + hex4(productId) + "\"";
    return headerLine() + "\n" + "# The Quorvellane dongle (USB " + hex4(vendorId) + ":" + hex4(productId) +
           "): for the person at this computer, and not for ModemManager.\n" + "SUBSYSTEM==\"tty\", " + ids +
           ", TAG+=\"uaccess\"\n" + ids + ", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
}

// The line break is part of the comparison, so a first line that merely begins with the header
// does not count. Content shorter than the header, or empty, compares unequal.
bool isOurs(const std::string& content) {
    const std::string header = headerLine() + "\n";
    return content.compare(0, header.size(), header) == 0;
}

std::vector<std::string> idsGiven(const std::string& content) {
    std::vector<std::string> ids;
    if (!isOurs(content))
        return ids;
    const std::string vendor = "ATTRS{idVendor}==\"";
    const std::string product = "\", ATTRS{idProduct}==\"";
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        // The ModemManager line carries the same IDs, so without this test each pair would be
        // listed twice.
        if (line.find("TAG+=\"uaccess\"") == std::string::npos)
            continue;
        const size_t at = line.find(vendor);
        if (at == std::string::npos)
            continue;
        const size_t v = at + vendor.size();
        // In a line from ruleText the vendor match starts at 18, so v is 18 + 18 = 36 and p is 36
        // + 4 + 22 = 62. The closing quote is then at 66.
        const size_t p = v + 4 + product.size();
        // The length test comes first, so that the index p + 4 is within the line; it needs at
        // least p + 5 characters, 67 in that case. Lines of another shape are skipped.
        if (line.size() < p + 5 || line.compare(v + 4, product.size(), product) != 0 || line[p + 4] != '"')
            continue;
        const std::optional<uint16_t> vendorId = UsbSysfs::parseUsbId(line.substr(v, 4));
        const std::optional<uint16_t> productId = UsbSysfs::parseUsbId(line.substr(p, 4));
        // Formatting the parsed numbers again with hex4 gives the same spelling as the IDs
        // runSetupAccess builds, so idsLosingAccess can compare them as strings.
        if (vendorId && productId)
            ids.push_back(hex4(*vendorId) + ":" + hex4(*productId));
    }
    return ids;
}

std::string shellWord(const std::string& text) {
    return ProblemText::shellWord(text);
}

} // namespace setup_access

SetupAccessSystem SetupAccessSystem::real() {
    SetupAccessSystem system;
    system.donglePrefix = DongleDiscovery::defaultPrefix();
    // The effective user counts, since it decides what the process may do; under sudo it is 0.
    // Fields not set here keep their defaults from the header.
    system.runsAsRoot = ::geteuid() == 0;
    return system;
}

namespace {

// The checks of the rules folder, the same for a dry run and a real one. Returns the exit status
// when the run ends here; nothing when the rule is to be written. `replacing` says what the real
// run will say it did.
std::optional<int> checkRuleFile(const SetupAccessRequest& request, const SetupAccessSystem& system,
                                 const std::string& rule, const std::string& ids, std::string& replacing,
                                 std::ostream& out, std::ostream& err) {
    const std::string rulePath = system.rulesDirectory + "/" + setup_access::ruleFileName;
    // Only a dry run without root may pass over a permission error, and then says what was not
    // checked. In other runs the same error ends the command.
    const bool mayNotSee = request.dryRun && !system.runsAsRoot;
    const int directory = ::open(system.rulesDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 && mayNotSee && (errno == EACCES || errno == EPERM)) {
        out << "Not checked: what stands at " << rulePath << " (only root may look into "
            << system.rulesDirectory << ").\n";
        return std::nullopt;
    }
    if (directory < 0) {
        err << "Could not open the rules folder " << system.rulesDirectory << ": " << systemError(errno)
            << ". Nothing was written.\n";
        return 1;
    }
    const ExistingRules existing = inspect(directory, setup_access::ruleFileName);
    ::close(directory);
    // Prints the rule itself with the refusal, so that the person can install it by hand. It
    // returns 1, which the callers pass on as the exit status.
    const auto refuse = [&](const std::string& what) {
        err << rulePath << " " << what << ", so it was left alone and nothing was changed. To give the "
            << "dongle access, add these lines to a rule file by hand, or remove " << rulePath
            << " and run setup-access again:\n\n"
            << rule;
        return 1;
    };
    const char* would = request.dryRun ? " would" : "";
    switch (existing.kind) {
    case ExistingRules::Kind::link:
        return refuse("is a symbolic link");
    case ExistingRules::Kind::notRegular:
        return refuse("is not a regular file");
    case ExistingRules::Kind::unreadable:
        if (mayNotSee && (existing.error == EACCES || existing.error == EPERM)) {
            out << "Not checked: what " << rulePath << " holds (only root may read it).\n";
            return std::nullopt;
        }
        return refuse("could not be read (" + existing.reason + ")");
    case ExistingRules::Kind::foreign:
        return refuse("was not written by quorvellane-cli setup-access (its first line is not \"" +
                      setup_access::headerLine() + "\")");
    case ExistingRules::Kind::ours: {
        replacing = "Replaced ";
        const std::string unsafe = unsafeRuleFile(existing.status);
        // The same content is not enough: a file with the right text but a wrong owner or mode
        // goes on to be written anew, which gives it mode 0644 and a new owner.
        if (existing.content == rule && unsafe.empty()) {
            out << rulePath << " already gives the dongle (USB " << ids
                << ") to the person at this computer; nothing was changed.\n"
                   "If the dongle still cannot be opened, unplug it and plug it in again.\n";
            explainSeat(out);
            // Returning a status, even 0, ends the run in runSetupAccess, so udevadm is not run
            // when nothing changed.
            return 0;
        }
        if (!unsafe.empty())
            out << rulePath << " " << unsafe << ": it" << (request.dryRun ? " would be" : " is")
                << " written anew, owned by root and writable by root only.\n";
        const std::string lost = idsLosingAccess(existing.content, ids);
        if (!lost.empty())
            out << "The rule in " << rulePath << " is for the USB IDs " << lost << ": dongles with "
                << (lost.find(',') == std::string::npos ? "those IDs" : "any of those IDs") << would
                << " lose the access it gave them, since the new rule is for " << ids << " only.\n";
        return std::nullopt;
    }
    case ExistingRules::Kind::none:
        break;
    }
    return std::nullopt;
}

} // namespace

int runSetupAccess(const SetupAccessRequest& request, const SetupAccessSystem& system, std::ostream& out,
                   std::ostream& err) {
    using setup_access::shellWord;
    const std::optional<Dongle> dongle = locate(request, system, err);
    if (!dongle)
        return 1;
    // The node is located before this test so that the sudo command printed here can name it.
    if (!request.dryRun && !system.runsAsRoot) {
        err << dongle->note << "setup-access writes a udev rule into " << system.rulesDirectory
            << " and reloads udev, which only root may do. Run it with sudo:\n"
               "  sudo quorvellane-cli setup-access --port "
            << shellWord(dongle->node) << "\n"
            << "(or first see what it would do: quorvellane-cli setup-access --dry-run --port "
            << shellWord(dongle->node) << ")\n";
        return 1;
    }
    out << dongle->note;

    // Nothing is opened before sysfs tells that the node is a USB tty.
    const UsbLookup lookup = UsbSysfs(system.sysRoot, system.devRoot).lookup(dongle->node);
    // Without a USB device in sysfs there are no IDs to build a rule from, so the run ends before
    // the node is asked.
    if (!lookup.usb) {
        err << "Could not find the USB device of " << dongle->node << " in sysfs (" << lookup.reason
            << "). The rule is made for a USB dongle; nothing was written.\n";
        return 1;
    }
    const UsbFacts& usb = *lookup.usb;
    if (!usb.vendorId || !usb.productId) {
        err << "The USB device of " << dongle->node << " (" << usb.deviceDirectory
            << ") does not give a vendor and a product ID of exactly four hex digits each in idVendor "
               "and idProduct. No rule can be made from that; nothing was written.\n";
        return 1;
    }
    // Checked here because the name is joined into the sysfs path given to udevadm trigger below.
    if (!isPlainTtyName(usb.ttyName)) {
        err << "The tty of " << dongle->node
            << " has a name that is not a plain device name; nothing was "
               "written.\n";
        return 1;
    }
    if (!answersAsDongle(*dongle, system, out, err))
        return 1;

    const std::string ids = hex4(*usb.vendorId) + ":" + hex4(*usb.productId);
    const std::string rule = setup_access::ruleText(*usb.vendorId, *usb.productId);
    const std::string rulePath = system.rulesDirectory + "/" + setup_access::ruleFileName;
    const std::optional<std::string> udevadm = findUdevadm(system.udevadmPaths);
    // The first path stands in when none was found, so that the commands can be built before the
    // test for udevadm below. The list must therefore hold at least one path.
    const std::string udevadmShown = udevadm ? *udevadm : system.udevadmPaths.front();
    // The reload must come first, so that the change event is handled under the new rule. For
    // ttyACM0 the trigger names /sys/class/tty/ttyACM0, and --settle makes it wait until the event
    // has been handled.
    const std::vector<std::vector<std::string>> commands = {
        {udevadmShown, "control", "--reload-rules"},
        {udevadmShown, "trigger", "--action=change", "--settle",
         system.sysRoot + "/class/tty/" + usb.ttyName},
    };

    // checkRuleFile changes this to "Replaced " when a file of ours stands there already.
    std::string done = "Wrote ";
    if (const std::optional<int> status = checkRuleFile(request, system, rule, ids, done, out, err))
        return *status;
    // Tested after checkRuleFile, so that a rule already in place succeeds without udevadm, and
    // before the write, so that no rule is left behind that could not be reloaded.
    if (!udevadm) {
        err << "udevadm was not found (looked at";
        for (const std::string& path : system.udevadmPaths)
            err << " " << path;
        err << "), so the rules could not be reloaded. Nothing was written.\n";
        return 1;
    }

    // The last point at which nothing has been changed; everything below writes or runs something.
    if (request.dryRun) {
        out << "The dongle " << dongle->node << " is USB " << ids << ". setup-access would write " << rulePath
            << ":\n\n"
            << rule << "\nand then run:\n";
        for (const auto& command : commands)
            out << "  " << commandLine(command) << "\n";
        out << "(A file of that name is only replaced when it starts with the rule's first line, and "
               "nothing is run when it already holds this rule.)\n";
        return 0;
    }

    const int directory = ::open(system.rulesDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string failure = directory < 0
                                    ? "could not open the rules folder: " + systemError(errno)
                                    : replaceAtomically(directory, setup_access::ruleFileName, rule);
    if (directory >= 0)
        ::close(directory);
    if (!failure.empty()) {
        err << "Could not write " << rulePath << ": " << failure << ". Nothing was changed.\n";
        return 1;
    }
    out << done << rulePath << ": every dongle with the USB IDs " << ids
        << " is for the person at this computer, and ModemManager leaves it alone.\n";

    for (const auto& command : commands) {
        const int status = runProgram(command);
        // The first failure ends the loop, so no trigger follows a failed reload. The written rule
        // is kept, because udev applies it when the dongle is next plugged in.
        if (status != 0) {
            err << "\"" << commandLine(command) << "\" failed"
                << (status < 0 ? std::string(" to run") : " with status " + std::to_string(status))
                << ". The rule is in place: it takes effect when the dongle is unplugged and plugged in "
                   "again (or after a restart).\n";
            return 1;
        }
    }
    out << "Reloaded the udev rules and applied them to " << usb.ttyName << " (" << dongle->node << ").\n";
    explainSeat(out);
    return 0;
}
