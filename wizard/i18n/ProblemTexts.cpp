#include "ProblemTexts.h"

#include "ProblemText.h"
#include "SettingsAttributes.h"
#include "ShownNumbers.h"

#include <QStringList>
#include <cerrno>

namespace {

using Kind = Problem::Kind;
using Fate = Problem::Node::Fate;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// How each attribute of the settings file is named when the file has no value for it, and when its
// text names no value of its kind.
struct AttributeSentences {
    const char* attribute;
    const char* missing;
    const char* invalid;
};

const AttributeSentences attributeSentences[] = {
    {SettingsAttributes::outputPath,
     //: The settings file has no value for it.
     QT_TRANSLATE_NOOP("ProblemTexts", "Missing output path"),
     //: The settings file has a value for it that names none.
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid output path")},
    {SettingsAttributes::outputMode, QT_TRANSLATE_NOOP("ProblemTexts", "Missing output mode"),
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid output mode")},
    {SettingsAttributes::longOutputEnabled,
     //: Whether the long-hum output is on.
     QT_TRANSLATE_NOOP("ProblemTexts", "Missing long enabled"),
     //: Whether the long-hum output is on.
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid long enabled")},
    {SettingsAttributes::shortOutputEnabled,
     //: Whether the short-hum output is on.
     QT_TRANSLATE_NOOP("ProblemTexts", "Missing short enabled"),
     //: Whether the short-hum output is on.
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid short enabled")},
    {SettingsAttributes::longOutputKey, QT_TRANSLATE_NOOP("ProblemTexts", "Missing long output key"),
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid long output key")},
    {SettingsAttributes::shortOutputKey, QT_TRANSLATE_NOOP("ProblemTexts", "Missing short output key"),
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid short output key")},
    {SettingsAttributes::directOutputKey, QT_TRANSLATE_NOOP("ProblemTexts", "Missing direct output key"),
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid direct output key")},
    {SettingsAttributes::sensitivity,
     //: The clarity threshold.
     QT_TRANSLATE_NOOP("ProblemTexts", "Missing sensitivity"),
     //: The clarity threshold.
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid sensitivity")},
    {SettingsAttributes::cutoff,
     //: The cutoff between short and long hums.
     QT_TRANSLATE_NOOP("ProblemTexts", "Missing cutoff"),
     //: The cutoff between short and long hums.
     QT_TRANSLATE_NOOP("ProblemTexts", "Invalid cutoff")},
};

QString translated(const char* english) {
    return QCoreApplication::translate("ProblemTexts", english);
}

// An attribute without sentences of its own stays in English.
QString attributeText(const Problem& p) {
    for (const AttributeSentences& sentences : attributeSentences)
        if (p.attribute == sentences.attribute)
            return translated(p.kind == Kind::attributeMissing ? sentences.missing : sentences.invalid);
    return text(ProblemText::english(p));
}

// The words for an attribute whose text names no value of its kind.
QString invalidSentence(const Problem& p) {
    for (const AttributeSentences& sentences : attributeSentences)
        if (p.attribute == sentences.attribute)
            return translated(sentences.invalid);
    return text("Invalid " + p.attribute);
}

// An attribute's text that names nothing, quoted, and what is wrong with it.
QString textRefusal(const Problem& p) {
    const QString invalid = invalidSentence(p);
    if (p.kind == Kind::keyNameUnknown)
        //: Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is
        //: the file's text, %3 the list of key names as the file writes them (not translated).
        return ProblemTexts::tr("%1: \"%2\" is not a key name. Key names: %3.")
            .arg(invalid, text(p.fileText), text(ProblemText::keyNames()));
    if (p.kind == Kind::numberMissing)
        //: Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is
        //: the file's text.
        return ProblemTexts::tr("%1: \"%2\" is not a number.").arg(invalid, text(p.fileText));
    //: Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is the
    //: file's text with a decimal comma, %3 the same number with a decimal point, as the file needs it.
    if (p.detail.empty())
        //: Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is
        //: the file's text, a number with a point that goes on with a comma.
        return ProblemTexts::tr("%1: \"%2\" \u2014 write the number with a point and without a comma.")
            .arg(invalid, text(p.fileText));
    return ProblemTexts::tr("%1: \"%2\" \u2014 write the number with a point: %3")
        .arg(invalid, text(p.fileText), text(p.detail));
}

// Why the system refused to read or write a settings file.
QString systemReason(const Problem& p) {
    switch (p.error) {
    case ENOENT:
        return p.kind == Kind::fileNotSaved || p.kind == Kind::backupNotWritten
                   ? ProblemTexts::tr("No such folder")
                   : ProblemTexts::tr("No such file");
    case EISDIR:
        return ProblemTexts::tr("Is a folder");
    case ENOTDIR:
        return ProblemTexts::tr("A part of the name is not a folder");
    case EACCES:
    case EPERM:
        return ProblemTexts::tr("Permission denied");
    case ENOSPC:
        return ProblemTexts::tr("No space left on device");
    case EDQUOT:
        return ProblemTexts::tr("Disk quota exceeded");
    case EROFS:
        return ProblemTexts::tr("Read-only file system");
    case ELOOP:
        return ProblemTexts::tr("Too many levels of symbolic links");
    case ENAMETOOLONG:
        return ProblemTexts::tr("File name too long");
    case EIO:
        return ProblemTexts::tr("Input/output error");
    case EFBIG:
        return ProblemTexts::tr("File too large");
    case EMFILE:
    case ENFILE:
        return ProblemTexts::tr("Too many open files");
    case ENOMEM:
        return ProblemTexts::tr("Out of memory");
    case EINVAL:
        return ProblemTexts::tr("Invalid argument");
    default:
        //: %1 is the system's error number.
        return ProblemTexts::tr("System error %1").arg(p.error);
    }
}

// Why a settings file could not be read, parsed or written, as words after its name and a colon.
QString fileReason(const Problem& p) {
    using Fault = Problem::FileFault;
    switch (p.fileFault) {
    case Fault::system:
        return systemReason(p);
    case Fault::notRegular:
        //: A device node, a FIFO or a socket was chosen as the settings file.
        return ProblemTexts::tr("Not a regular file");
    case Fault::tooLarge:
        return ProblemTexts::tr("Larger than 1 MiB, too large for a settings file");
    case Fault::syntax:
        return text(p.detail);
    case Fault::documentType:
        return ProblemTexts::tr("A settings file has no document type declaration");
    case Fault::notUtf8:
        return ProblemTexts::tr("Not valid UTF-8 text");
    case Fault::protectedLink:
        return ProblemTexts::tr("It is reached through a symbolic link that another user put into a shared "
                                "folder, and such a link is not followed");
    case Fault::none:
        break;
    }
    return text(ProblemText::fileReason(p));
}

// The coded text of a file that could not be loaded, then on a line of its own what happened.
QString withReasonLine(const QString& coded, const Problem& p) {
    if (p.path.empty() || p.fileFault == Problem::FileFault::none)
        return coded;
    const QString name = text(ProblemText::shownName(p.path));
    QString reason;
    if (p.fileFault == Problem::FileFault::syntax)
        //: Where the XML parser stopped in the settings file: %1 is the file's name, %2 the line, %3 the
        //: column, %4 what the parser said.
        reason = ProblemTexts::tr("%1, line %2, column %3: %4")
                     .arg(name, QString::number(p.line), QString::number(p.column), text(p.detail));
    else if (p.fileFault == Problem::FileFault::documentType)
        //: %1 is the settings file's name, %2 the line, %3 the column.
        reason = ProblemTexts::tr("%1, line %2, column %3: A settings file has no document type declaration.")
                     .arg(name, QString::number(p.line), QString::number(p.column));
    else
        //: %1 is the settings file's name, %2 why it could not be read (such as "No such file").
        reason = ProblemTexts::tr("%1: %2.").arg(name, fileReason(p));
    return coded + QLatin1Char('\n') + reason;
}

// A node that may be the dongle was found and this user may not open it: one line per node that
// could not be opened, then how to get the right to open it. Not the "not detected" text: the
// dongle may well be plugged in.
QString deniedText(const QStringList& reasons) {
    //: After the lines that name the nodes this user may not open. "Fix access…" is the connect
    //: page's button; "dialout" is the name of a system group.
    return reasons.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
           ProblemTexts::tr("Press \"Fix access…\" to let the person at this computer open it (it asks for the "
                            "administrator's password), or add your user to the group that owns it (usually "
                            "dialout) and log in again.");
}

// What became of a node named for discovery that is not there: a line that replaces the advice
// about plugging the dongle in. Empty for every other fate.
QString namedPathLine(const Problem::Node& node) {
    switch (node.fate) {
    case Fate::missing:
        //: %1 is the node named on the command line; --port is the command-line option (not translated).
        return ProblemTexts::tr("%1 does not exist. Check the name given with --port.").arg(text(node.path));
    case Fate::danglingLink:
        //: %1 is the symbolic link named on the command line; --port is the command-line option (not
        //: translated).
        return ProblemTexts::tr("%1 is a link that leads to nothing that exists. Check the name given with --port.")
            .arg(text(node.path));
    case Fate::linkLoop:
        //: %1 is the symbolic link named on the command line; --port is the command-line option (not
        //: translated).
        return ProblemTexts::tr("%1 is a link that leads round in a loop and never to a node. Check the name "
                                "given with --port.")
            .arg(text(node.path));
    case Fate::noFolder:
        //: %1 is the folder named on the command line; --dev-dir is the command-line option (not
        //: translated).
        return ProblemTexts::tr("There is no folder %1. Check the name given with --dev-dir.").arg(text(node.path));
    default:
        return {};
    }
}

// The fixed text, or instead the lines of what was named and is not there; then after a blank
// line one line per node that could not be opened or stayed silent (for a node this user may not
// open, the words of deniedText).
QString noDongleText(const Problem& p) {
    QStringList named;
    QStringList reasons;
    bool denied = false;
    for (const Problem::Node& node : p.nodes) {
        if (node.fate == Fate::busy) {
            //: %1 is a device node such as /dev/ttyACM0.
            reasons << ProblemTexts::tr("%1 is in use by another program. If it is the dongle, close that "
                                        "program and try again.")
                           .arg(text(node.path));
        } else if (node.fate == Fate::permissionDenied) {
            denied = true;
            //: %1 is a device node such as /dev/ttyACM0, found but not opened (so not asked whether it
            //: is the dongle).
            reasons << ProblemTexts::tr("%1 may be the Quorvellane Dongle, but you may not open it.")
                           .arg(text(node.path));
        } else if (node.fate == Fate::silent) {
            //: %1 is a device node such as /dev/ttyACM0, which was opened and asked for its version.
            reasons << ProblemTexts::tr("%1 was asked for its version but stayed silent.").arg(text(node.path));
        }
        if (const QString instead = namedPathLine(node); !instead.isEmpty())
            named << instead;
    }
    const QString namedLines = named.join(QLatin1Char('\n'));
    if (denied)
        return named.isEmpty() ? deniedText(reasons) : namedLines + QStringLiteral("\n\n") + deniedText(reasons);
    if (!named.isEmpty())
        return reasons.isEmpty() ? namedLines : namedLines + QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
    if (reasons.isEmpty())
        return ProblemTexts::tr(
            "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.");
    //: %1 is one line per node that could not be opened, each a sentence of its own.
    return ProblemTexts::
        tr("Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.\n\n%1")
            .arg(reasons.join(QLatin1Char('\n')));
}

// The dongles, one a line, and how to name the one meant.
QString severalDonglesText(const Problem& p) {
    QStringList lines;
    for (const std::string& path : p.paths)
        lines << QStringLiteral("  ") + text(path);
    //: %1 is the list of dongles' nodes, one a line; %2 the first of them. --port is the command-line
    //: option (not translated).
    return ProblemTexts::tr("Several dongles were found:\n%1\nName the one to use with --port, for example "
                            "--port %2.")
        .arg(lines.join(QLatin1Char('\n')), p.paths.empty() ? QString() : text(p.paths.front()));
}

QString connectText(const Problem& p) {
    switch (p.kind) {
    case Kind::alreadyConnected:
        return ProblemTexts::tr("Already connected to the Quorvellane Device.");
    case Kind::noDongle:
        return noDongleText(p);
    case Kind::notSerialDevice:
        //: %1 is the name given on the command line, %2 an example node such as /dev/ttyACM0.
        return ProblemTexts::tr("%1 is not a serial device. Name the dongle's node instead, for example %2.")
            .arg(text(p.path), text(p.example));
    case Kind::multipleDongles:
        return ProblemTexts::tr("Multiple dongles found. To ensure that you program the correct device, "
                                "please remove any extra USB dongles.");
    case Kind::severalDongles:
        return severalDonglesText(p);
    case Kind::portFailed:
        return ProblemTexts::tr("Error connecting to the serial port. It might already be in use.");
    case Kind::unrecognizedResponse:
        //: %1 is an error code such as CC/NR.
        return ProblemTexts::tr("The device sent an unrecognized response.\n\n(Error code: %1)")
            .arg(text(p.code));
    case Kind::linkDown:
        return ProblemTexts::tr(
            "Please ensure that your Quorvellane is turned on and in configuration mode.");
    default:
        return {};
    }
}

// A number of the settings file that cannot be used.
QString rangeText(const Problem& p) {
    const QString low = text(ProblemText::limitText(p.low));
    const QString high = text(ProblemText::limitText(p.high));
    if (p.kind == Kind::secondsOutOfRange)
        //: Loading a settings file. %1 is the attribute name in the file (Cutoff, stays as written),
        //: %2 and %3 the limits in seconds as the file writes them (with a decimal point), %4 the file's
        //: text.
        return ProblemTexts::tr("%1 must be a decimal number of seconds from %2 to %3 (the file has \"%4\").")
            .arg(text(p.attribute), low, high, text(p.fileText));
    //: Loading a settings file. %1 is the attribute name in the file (Sensitivity, stays as written),
    //: %2 and %3 the limits as the file writes them (with a decimal point), %4 the file's text.
    return ProblemTexts::tr("%1 must be a decimal number from %2 to %3 (the file has \"%4\").")
        .arg(text(p.attribute), low, high, text(p.fileText));
}

// What the device reads back instead of the setting sent, with the numbers as the pages show
// them (the threshold on their 0-10 scale).
QString notKeptText(const Problem& p) {
    using Setting = Problem::Setting;
    switch (p.setting) {
    case Setting::radio:
        return ProblemTexts::tr("The device did not keep the new settings: it reads back another radio "
                                "protocol.");
    case Setting::outputPath:
        return ProblemTexts::tr("The device did not keep the new settings: it reads back another output "
                                "path.");
    case Setting::detection:
        return ProblemTexts::tr("The device did not keep the new settings: it reads back other hum detection "
                                "settings.");
    case Setting::cutoff:
        //: %1 the cutoff between short and long hums that the device holds, %2 the one sent, e.g. "1.50s".
        return ProblemTexts::tr("The device did not keep the new settings: it reads back cutoff %1, not %2.")
            .arg(ShownNumbers::seconds(p.readBack), ShownNumbers::seconds(p.sent));
    case Setting::threshold:
        //: %1 the clarity threshold that the device holds, %2 the one sent, as the pages show them.
        return ProblemTexts::tr("The device did not keep the new settings: it reads back threshold %1, not "
                                "%2.")
            .arg(ShownNumbers::clarity(p.readBack), ShownNumbers::clarity(p.sent));
    case Setting::keys:
        return ProblemTexts::tr("The device did not keep the new settings: it reads back other output keys.");
    }
    return {};
}

// The line after a coded text that says what happened; empty where the coded text says it all.
QString detailText(const Problem& p) {
    using Happened = Problem::Happened;
    switch (p.happened) {
    case Happened::none:
        return {};
    case Happened::silentAfterVersion:
        return ProblemTexts::tr(
            "The dongle answered with its version, then gave no answer to the status query.");
    case Happened::noAnswerInTime:
        return ProblemTexts::tr(
            "The device gave no answer within the time-out; an answer that comes later is not taken.");
    case Happened::storeUnanswered:
        return ProblemTexts::tr("The device took every setting but did not answer the command to store them: "
                                "it may not keep them once it is switched off.");
    case Happened::readBackUnanswered:
        return ProblemTexts::tr(
            "The device did not answer when the settings were read back after storing them.");
    case Happened::readBackRefused:
        return ProblemTexts::tr(
            "The device gave no usable answer when the settings were read back after storing them.");
    }
    return {};
}

} // namespace

QString ProblemTexts::fileReason(const Problem& p) {
    return p.fileFault == Problem::FileFault::none ? QString() : ::fileReason(p);
}

QString ProblemTexts::shown(const Problem& p) {
    const QString coded = codedText(p);
    const QString detail = detailText(p);
    return detail.isEmpty() ? coded : coded + QStringLiteral("\n\n") + detail;
}

QString ProblemTexts::codedText(const Problem& p) {
    switch (p.kind) {
    case Kind::alreadyConnected:
    case Kind::noDongle:
    case Kind::notSerialDevice:
    case Kind::multipleDongles:
    case Kind::severalDongles:
    case Kind::portFailed:
    case Kind::unrecognizedResponse:
    case Kind::linkDown:
        return connectText(p);
    case Kind::readExchangeFailed:
        //: Reading the settings. "Server" is the device. %1 is an error code such as QC/TC.
        return tr("Invalid message received from server.\n\n(Error code: %1)").arg(text(p.code));
    case Kind::readTimeout:
        //: Reading the settings: the device did not answer in time. %1 is an error code such as QCHD/TO.
        return tr("Response timeout (Error code: %1)").arg(text(p.code));
    case Kind::readInvalid:
        //: Reading the settings. %1 is an error code such as QCHD/IV.
        return tr("Invalid response from dongle (Error code: %1)").arg(text(p.code));
    case Kind::lostConnection:
        return tr("The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure your "
                  "device is connected and run this program again.");
    case Kind::writeDisconnected:
        //: Programming the device. %1 is an error code such as HD/TC.
        return tr("Disconnection during writing process. Your changes were not saved.\n\nError code: %1")
            .arg(text(p.code));
    case Kind::writeRefused:
        //: Programming the device. %1 is an error code such as HD/SC.
        return tr("Failed to write instruction to device.\n\nError code: %1").arg(text(p.code));
    case Kind::fileNotLoaded:
        return withReasonLine(tr("Could not load contents of XML file"), p);
    case Kind::fileNotParsed:
        return withReasonLine(tr("Could not parse XML file. Possibly invalid syntax."), p);
    case Kind::attributeMissing:
    case Kind::attributeInvalid:
        return attributeText(p);
    case Kind::numberOutOfRange:
    case Kind::secondsOutOfRange:
        return rangeText(p);
    case Kind::clarityReadingsNotStarted:
        //: Calibration: "Show Clarity" was pressed, and the device refused or did not answer.
        return tr("The device did not start sending clarity readings.");
    case Kind::durationReadingsNotStarted:
        //: Calibration: "Show Duration" was pressed, and the device refused or did not answer.
        return tr("The device did not answer the hum duration query.");
    case Kind::keyNameUnknown:
    case Kind::numberMissing:
    case Kind::decimalComma:
        return textRefusal(p);
    case Kind::fileNotSaved:
        //: %1 is the settings file's name, %2 why it could not be written (such as "No space left on
        //: device").
        return tr("Could not write the settings file \"%1\": %2.")
            .arg(text(ProblemText::shownName(p.path)), fileReason(p));
    case Kind::settingsNotKept:
        //: Programming the device: a setting read back after storing differs. %1 is an error code
        //: such as HT/RB, %2 the sentence that says which setting the device did not keep.
        return tr("Failed to write instruction to device.\n\nError code: %1\n\n%2")
            .arg(text(p.code), notKeptText(p));
    case Kind::backupNotWritten:
        //: Before programming, the settings the device holds are backed up to a file. %1 is the folder
        //: or file of the backup, %2 why it could not be written (such as "No space left on device").
        return tr("The settings the device holds could not be backed up to \"%1\": %2.")
            .arg(text(ProblemText::shownName(p.path)), fileReason(p));
    case Kind::programmingInterrupted:
        //: A termination signal (such as Ctrl-C) came before the first programming command was sent.
        return tr("Interrupted; the device was not programmed.");
    }
    return text(ProblemText::english(p));
}
