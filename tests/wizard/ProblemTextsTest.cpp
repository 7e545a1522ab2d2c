// The words of every problem the device layer and the settings file report: the English, byte for
// byte, that the command line prints, lastError() holds and the log keeps, and the same English from
// the wizard when it shows no translation; the wizard's German from its catalogue, for every kind and
// every attribute of the settings file, with the nodes, codes and names put in as they are.
#include "ProblemTexts.h"

#include "DeviceSession.h"
#include "FakeQuorvellane.h"
#include "ProblemText.h"
#include "QuorvellaneMessageType.h"
#include "QuorvellaneSwitch.h"
#include "SettingsAttributeTable.h"
#include "SettingsAttributes.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = Problem::Kind;
using Fate = Problem::Node::Fate;

// Each TEST_F gets its own object of this fixture, so a test starts without a translation and
// shows English until it calls speakGerman() itself. The installed translation belongs to the
// whole process and not to one test, which is why it has to be taken away again between two tests.
class ProblemTextsTest : public ::testing::Test {
protected:
    // Done in the destructor and not at the end of a test body, because a failed ASSERT leaves the
    // body early: the next test would otherwise start in German and fail on its English texts. It
    // also runs after tests that never installed anything.
    ~ProblemTextsTest() override { Translations::uninstall(); }
    // A failed ASSERT returns from this function only, not from the test that called it. That test
    // is marked as failed but goes on, and its German comparisons then fail as well; the first
    // failure reported is the one to look at.
    void speakGerman() { ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de_DE"))).wizard); }
};

// A node and a file name with placeholders, a backreference and characters that mean something in
// a pattern: they must reach the text as they are.
const std::string oddNode = "/tmp/a b/(tty)+[ACM]*$^.?|\\1 %1 %2{2}";
// The %1 catches a text filled in step by step with QString::arg(), which replaces the lowest
// numbered marker still in the string. If "%1: %2" first takes this path, the %1 inside the path
// becomes the lowest marker, so the reason lands in the middle of the file name and %2 is left
// standing.
const std::string oddFile = "/tmp/my settings %1 (copy) [2].*+?.xml";

// One row of the table: a problem and the texts expected for it. The rows are filled in by
// position, so the order of these fields is part of every row; a new field belongs at the end
// unless all rows are changed with it.
struct Case {
    // Shown in failure messages and also the key under which wizardEnglish() is searched. A row
    // renamed here but not there is no longer found in that map, and the wizard is then expected
    // to show the command line's English. Only the pointer is kept, so the text must outlive the
    // row, as a string literal does.
    const char* name;
    // Filled with designated initializers: members left out keep their defaults, and those named
    // must stand in the order in which Problem declares them, or the row does not compile.
    Problem problem;
    // What ProblemText::english() must return. It serves two more checks: it is the wizard's
    // expected English unless wizardEnglish() has an entry for the row, and it is the text the
    // German wizard must not show.
    std::string english;
    // The German where it is put together from parts (a list of nodes, an error code); empty where
    // the whole text is one sentence of the catalogue.
    QString german;
};

// Several rows share a kind and differ in one member, to pin down what that member changes. ENOENT
// reads "No such file." when a file is loaded but "No such folder." when one is saved or a backup
// is written. Nodes that are missing come first in the text wherever they stand in the list, and
// the others keep the order of the list: /dev/ttyACM9 is fourth of five in one row and still opens
// its text.
const std::vector<Case>& cases() {
    // Built on the first call, which comes from a running test, so oddNode and oddFile are already
    // constructed when the rows copy them. Two rows need care when edited. The node "/dev/my
    // dongle's" is expected in the shell command as '/dev/my dongle'\''s': the quote is closed, an
    // escaped apostrophe added and the quote opened again. The path with a line break and an
    // escape character is expected as /tmp/a?b?[2J.xml, one question mark for each control
    // character, so that a file name cannot steer the terminal.
    static const std::vector<Case> all = {
        {"already connected",
         {.kind = Kind::alreadyConnected},
         "Already connected to the Quorvellane Device.",
         {}},
        {"no dongle",
         {.kind = Kind::noDongle},
         "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.",
         {}},
        // A node named that is not there takes the place of the advice to plug the dongle in; the
        // nodes that could not be opened and those that stayed silent get a line each.
        {"no dongle, a node in use, a silent one and one named that is not there",
         {.kind = Kind::noDongle,
          .nodes = {{"/dev/ttyACM7", Fate::silent}, {oddNode, Fate::busy}, {"/dev/ttyACM9", Fate::missing}}},
         "/dev/ttyACM9 does not exist. Check the name given with --port.\n\n/dev/ttyACM7 was asked for its "
         "version but stayed silent.\n" +
             oddNode + " is in use by another program. If it is the dongle, close that program and try again.",
         QStringLiteral("/dev/ttyACM9 existiert nicht. Prüfen Sie den mit --port angegebenen Namen.\n\n"
                        "/dev/ttyACM7 wurde nach seiner Version gefragt, blieb aber stumm.\n") +
             QString::fromStdString(oddNode) +
             QStringLiteral(" ist von einem anderen Programm belegt. Wenn das der Dongle ist, schließen Sie "
                            "dieses Programm und versuchen Sie es erneut.")},
        // A node this user may not open was found: no word of plugging it in, and the command that
        // gives access, with the node as one word for the shell.
        {"no dongle, a node that may not be opened and one in use",
         {.kind = Kind::noDongle,
          .nodes = {{"/dev/ttyACM1", Fate::permissionDenied},
                    {oddNode, Fate::busy},
                    {"/dev/ttyACM7", Fate::silent},
                    {"/dev/ttyACM9", Fate::missing},
                    {"/dev/my dongle's", Fate::permissionDenied}},
          .group = "dialout",
          .user = "anna"},
         "/dev/ttyACM9 does not exist. Check the name given with --port.\n\nA node that may be the Quorvellane "
         "Dongle was found, but it may not be opened.\n\nPermission "
         "to open /dev/ttyACM1 was denied. To give the dongle to the person at this computer, run: sudo "
         "quorvellane-cli setup-access --port /dev/ttyACM1 (or add your user to the group that owns it, "
         "usually dialout, and log in again).\n" +
             oddNode +
             " is in use by another program. If it is the dongle, close that program and try again.\n"
             "/dev/ttyACM7 was asked for its version but stayed silent.\n"
             "Permission to open /dev/my dongle's was denied. To give the dongle to the person at this "
             "computer, run: sudo quorvellane-cli setup-access --port '/dev/my dongle'\\''s' (or add your user "
             "to the group that owns it, usually dialout, and log in again).",
         QStringLiteral("/dev/ttyACM9 existiert nicht. Prüfen Sie den mit --port angegebenen Namen.\n\n"
                        "/dev/ttyACM1 ist vielleicht der Dongle des Quorvellane, aber Sie haben kein "
                        "Zugriffsrecht, um ihn zu öffnen.\n") +
             QString::fromStdString(oddNode) +
             QStringLiteral(" ist von einem anderen Programm belegt. Wenn das der Dongle ist, schließen Sie "
                            "dieses Programm und versuchen Sie es erneut.\n/dev/ttyACM7 wurde nach seiner "
                            "Version gefragt, blieb aber stumm.\n/dev/my dongle's ist vielleicht der "
                            "Dongle des Quorvellane, aber Sie haben kein Zugriffsrecht, um ihn zu öffnen.\n\n"
                            "Drücken Sie „Zugriff einrichten…“, damit die Person an diesem Computer ihn öffnen "
                            "darf (dabei wird nach dem Passwort des Administrators gefragt), oder fügen Sie Ihren "
                            "Benutzer der Gruppe hinzu, der die Gerätedatei gehört (meist dialout), und melden "
                            "Sie sich danach ab und wieder an.")},
        {"no dongle, a node that stayed silent",
         {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::silent}}},
         "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.\n\n" + oddNode +
             " was asked for its version but stayed silent.",
         QStringLiteral("Der Dongle des Quorvellane wurde nicht gefunden.\nBitte prüfen Sie, ob er in einem "
                        "USB-Anschluss steckt.\n\n") +
             QString::fromStdString(oddNode) + QStringLiteral(" wurde nach seiner Version gefragt, blieb aber stumm.")},
        {"no dongle, --port names nothing",
         {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::missing}}},
         oddNode + " does not exist. Check the name given with --port.",
         QString::fromStdString(oddNode) + QStringLiteral(" existiert nicht. Prüfen Sie den mit --port angegebenen Namen.")},
        {"no dongle, --port names a dangling link",
         {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::danglingLink}}},
         oddNode + " is a link that leads to nothing that exists. Check the name given with --port.",
         QString::fromStdString(oddNode) +
             QStringLiteral(" ist ein Verweis, der auf nichts Vorhandenes zeigt. Prüfen Sie den mit --port "
                            "angegebenen Namen.")},
        {"no dongle, --port names a link in a loop",
         {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::linkLoop}}},
         oddNode + " is a link that leads round in a loop and never to a node. Check the name given with --port.",
         QString::fromStdString(oddNode) +
             QStringLiteral(" ist ein Verweis, der im Kreis führt und nie zu einer Gerätedatei. Prüfen Sie den "
                            "mit --port angegebenen Namen.")},
        {"no dongle, --dev-dir names no folder",
         {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::noFolder}}},
         "There is no folder " + oddNode + ". Check the name given with --dev-dir.",
         QStringLiteral("Es gibt keinen Ordner ") + QString::fromStdString(oddNode) +
             QStringLiteral(". Prüfen Sie den mit --dev-dir angegebenen Namen.")},
        {"not a serial device",
         {.kind = Kind::notSerialDevice, .path = oddFile, .example = "/dev/ttyACM0"},
         oddFile + " is not a serial device. Name the dongle's node instead, for example /dev/ttyACM0.",
         QString::fromStdString(oddFile) +
             QStringLiteral(
                 " ist kein serielles Gerät. Geben Sie stattdessen die Gerätedatei des Dongles an, "
                 "zum Beispiel /dev/ttyACM0.")},
        {"multiple dongles",
         {.kind = Kind::multipleDongles},
         "Multiple dongles found. To ensure that you program the correct device, please remove any extra USB "
         "dongles.",
         {}},
        {"several dongles",
         {.kind = Kind::severalDongles, .paths = {"/dev/ttyACM0", oddNode}},
         "Several dongles were found:\n  /dev/ttyACM0\n  " + oddNode +
             "\nName the one to use with --port, for example --port /dev/ttyACM0.",
         QStringLiteral("Es wurden mehrere Dongles gefunden:\n  /dev/ttyACM0\n  ") +
             QString::fromStdString(oddNode) +
             QStringLiteral("\nGeben Sie den gewünschten mit --port an, zum Beispiel --port /dev/ttyACM0.")},
        {"port failed",
         {.kind = Kind::portFailed, .path = "/dev/ttyACM0"},
         "Error connecting to the serial port. It might already be in use.",
         {}},
        {"unrecognized response",
         {.kind = Kind::unrecognizedResponse, .path = "/dev/ttyACM0", .code = "VS/IC"},
         "The device sent an unrecognized response.\n\n(Error code: VS/IC)",
         QStringLiteral(
             "Das Gerät hat eine Antwort gesendet, die nicht erkannt wurde.\n\n(Fehlercode: VS/IC)")},
        {"link down",
         {.kind = Kind::linkDown, .path = "/dev/ttyACM0"},
         "Please ensure that your Quorvellane is turned on and in configuration mode.",
         {}},
        {"read exchange failed",
         {.kind = Kind::readExchangeFailed, .code = "QC/TC"},
         "Invalid message received from server.\n\n(Error code: QC/TC)",
         QStringLiteral("Vom Gerät kam eine ungültige Nachricht.\n\n(Fehlercode: QC/TC)")},
        {"read timeout",
         {.kind = Kind::readTimeout, .code = "QCPS/TO"},
         "Response timeout (Error code: QCPS/TO)",
         QStringLiteral("Das Gerät hat nicht rechtzeitig geantwortet (Fehlercode: QCPS/TO)")},
        {"read invalid",
         {.kind = Kind::readInvalid, .code = "QCHD/IV"},
         "Invalid response from dongle (Error code: QCHD/IV)",
         QStringLiteral("Ungültige Antwort vom Dongle (Fehlercode: QCHD/IV)")},
        {"lost connection",
         {.kind = Kind::lostConnection},
         "The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure your device is "
         "connected and run this program again.",
         {}},
        {"write disconnected",
         {.kind = Kind::writeDisconnected, .code = "PS/TC2"},
         "Disconnection during writing process. Your changes were not saved.\n\nError code: PS/TC2",
         QStringLiteral("Die Verbindung ist abgebrochen, während die Einstellungen auf das Gerät geschrieben "
                        "wurden. Ihre Änderungen wurden nicht gespeichert.\n\nFehlercode: PS/TC2")},
        {"write refused",
         {.kind = Kind::writeRefused, .code = "HT/SC"},
         "Failed to write instruction to device.\n\nError code: HT/SC",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: HT/SC")},
        // The coded texts with the line that says what happened.
        {"unrecognized response, silent after the version",
         {.kind = Kind::unrecognizedResponse,
          .path = "/dev/ttyACM0",
          .code = "VS/CC",
          .happened = Problem::Happened::silentAfterVersion},
         "The device sent an unrecognized response.\n\n(Error code: VS/CC)\n\nThe dongle answered with its "
         "version, "
         "then gave no answer to the status query.",
         QStringLiteral("Das Gerät hat eine Antwort gesendet, die nicht erkannt wurde.\n\n(Fehlercode: "
                        "VS/CC)\n\nDer "
                        "Dongle hat seine Version gemeldet und danach auf die Statusabfrage nicht mehr "
                        "geantwortet.")},
        {"read exchange failed, no answer in time",
         {.kind = Kind::readExchangeFailed, .code = "QC/TC", .happened = Problem::Happened::noAnswerInTime},
         "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device gave no answer within "
         "the "
         "time-out; an answer that comes later is not taken.",
         QStringLiteral("Vom Gerät kam eine ungültige Nachricht.\n\n(Fehlercode: QC/TC)\n\nDas Gerät hat "
                        "nicht "
                        "innerhalb der Wartezeit geantwortet; eine spätere Antwort wird nicht angenommen.")},
        {"store command unanswered",
         {.kind = Kind::writeDisconnected, .code = "WS/TC", .happened = Problem::Happened::storeUnanswered},
         "Disconnection during writing process. Your changes were not saved.\n\nError code: WS/TC\n\nThe "
         "device "
         "took every setting but did not answer the command to store them: it may not keep them once it is "
         "switched off.",
         QStringLiteral("Die Verbindung ist abgebrochen, während die Einstellungen auf das Gerät geschrieben "
                        "wurden. Ihre Änderungen wurden nicht gespeichert.\n\nFehlercode: WS/TC\n\nDas "
                        "Gerät hat "
                        "jede Einstellung angenommen, aber nicht auf den Befehl zum Speichern geantwortet: "
                        "Möglicherweise behält es sie nicht, wenn es ausgeschaltet wird.")},
        {"read-back unanswered",
         {.kind = Kind::writeDisconnected, .code = "HD/RB", .happened = Problem::Happened::readBackUnanswered},
         "Disconnection during writing process. Your changes were not saved.\n\nError code: HD/RB\n\nThe "
         "device "
         "did not answer when the settings were read back after storing them.",
         QStringLiteral("Die Verbindung ist abgebrochen, während die Einstellungen auf das Gerät geschrieben "
                        "wurden. Ihre Änderungen wurden nicht gespeichert.\n\nFehlercode: HD/RB\n\nDas "
                        "Gerät hat "
                        "nicht geantwortet, als die Einstellungen nach dem Speichern zurückgelesen wurden.")},
        {"read-back refused",
         {.kind = Kind::writeRefused, .code = "KC/RB", .happened = Problem::Happened::readBackRefused},
         "Failed to write instruction to device.\n\nError code: KC/RB\n\nThe device gave no usable answer "
         "when the "
         "settings were read back after storing them.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "KC/RB\n\nDas Gerät "
                        "hat keine brauchbare Antwort gegeben, als die Einstellungen nach dem Speichern "
                        "zurückgelesen wurden.")},
        {"settings not kept: radio protocol",
         {.kind = Kind::settingsNotKept, .code = "PS/RB", .setting = Problem::Setting::radio},
         "Failed to write instruction to device.\n\nError code: PS/RB\n\nThe device did not keep the new "
         "settings: "
         "it reads back another radio protocol.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "PS/RB\n\nDas Gerät "
                        "hat die neuen Einstellungen nicht behalten: Es meldet ein anderes Funkprotokoll "
                        "zurück.")},
        {"settings not kept: output path",
         {.kind = Kind::settingsNotKept, .code = "OP/RB", .setting = Problem::Setting::outputPath},
         "Failed to write instruction to device.\n\nError code: OP/RB\n\nThe device did not keep the new "
         "settings: "
         "it reads back another output path.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "OP/RB\n\nDas Gerät "
                        "hat die neuen Einstellungen nicht behalten: Es meldet einen anderen Ausgang "
                        "zurück.")},
        {"settings not kept: hum detection",
         {.kind = Kind::settingsNotKept, .code = "HD/RB", .setting = Problem::Setting::detection},
         "Failed to write instruction to device.\n\nError code: HD/RB\n\nThe device did not keep the new "
         "settings: "
         "it reads back other hum detection settings.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "HD/RB\n\nDas Gerät "
                        "hat die neuen Einstellungen nicht behalten: Es meldet andere Einstellungen für das "
                        "Erkennen der Summtöne zurück.")},
        {"settings not kept: keys",
         {.kind = Kind::settingsNotKept, .code = "KC/RB", .setting = Problem::Setting::keys},
         "Failed to write instruction to device.\n\nError code: KC/RB\n\nThe device did not keep the new "
         "settings: "
         "it reads back other output keys.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "KC/RB\n\nDas Gerät "
                        "hat die neuen Einstellungen nicht behalten: Es meldet andere Ausgabetasten "
                        "zurück.")},
        {"file not loaded", {.kind = Kind::fileNotLoaded}, "Could not load contents of XML file", {}},
        {"file not parsed",
         {.kind = Kind::fileNotParsed},
         "Could not parse XML file. Possibly invalid syntax.",
         {}},
        {"file not loaded: no such file",
         {.kind = Kind::fileNotLoaded,
          .path = oddFile,
          .fileFault = Problem::FileFault::system,
          .error = ENOENT},
         "Could not load contents of XML file\n" + oddFile + ": No such file.",
         QStringLiteral("Der Inhalt der XML-Datei konnte nicht geladen werden.\n") +
             QString::fromStdString(oddFile) + QStringLiteral(": Datei nicht gefunden.")},
        {"file not loaded: a folder",
         {.kind = Kind::fileNotLoaded,
          .path = "/home/anna",
          .fileFault = Problem::FileFault::system,
          .error = EISDIR},
         "Could not load contents of XML file\n/home/anna: Is a folder.",
         QStringLiteral(
             "Der Inhalt der XML-Datei konnte nicht geladen werden.\n/home/anna: Das ist ein Ordner.")},
        {"file not loaded: permission, the name's control characters shown as '?'",
         {.kind = Kind::fileNotLoaded,
          .path = "/tmp/a\nb\x1b[2J.xml",
          .fileFault = Problem::FileFault::system,
          .error = EACCES},
         "Could not load contents of XML file\n/tmp/a?b?[2J.xml: Permission denied.",
         QStringLiteral(
             "Der Inhalt der XML-Datei konnte nicht geladen werden.\n/tmp/a?b?[2J.xml: Zugriff verweigert.")},
        {"file not loaded: no regular file",
         {.kind = Kind::fileNotLoaded, .path = "/dev/zero", .fileFault = Problem::FileFault::notRegular},
         "Could not load contents of XML file\n/dev/zero: Not a regular file.",
         {}},
        {"file not loaded: too large",
         {.kind = Kind::fileNotLoaded, .path = "/tmp/big.xml", .fileFault = Problem::FileFault::tooLarge},
         "Could not load contents of XML file\n/tmp/big.xml: Larger than 1 MiB, too large for a settings "
         "file.",
         {}},
        {"file not loaded: an error without words of its own",
         {.kind = Kind::fileNotLoaded,
          .path = "/tmp/s.xml",
          .fileFault = Problem::FileFault::system,
          .error = 4242},
         "Could not load contents of XML file\n/tmp/s.xml: System error 4242.",
         QStringLiteral(
             "Der Inhalt der XML-Datei konnte nicht geladen werden.\n/tmp/s.xml: Systemfehler 4242.")},
        {"file not parsed: where and what",
         {.kind = Kind::fileNotParsed,
          .path = oddFile,
          .fileFault = Problem::FileFault::syntax,
          .line = 3,
          .column = 14,
          .detail = "Opening and ending tag mismatch."},
         "Could not parse XML file. Possibly invalid syntax.\n" + oddFile +
             ", line 3, column 14: Opening and ending tag mismatch.",
         QStringLiteral("Die XML-Datei konnte nicht gelesen werden. Wahrscheinlich ist sie nicht richtig "
                        "aufgebaut.\n") +
             QString::fromStdString(oddFile) +
             QStringLiteral(", Zeile 3, Spalte 14: Opening and ending tag mismatch.")},
        {"file not parsed: a document type",
         {.kind = Kind::fileNotParsed,
          .path = "/tmp/s.xml",
          .fileFault = Problem::FileFault::documentType,
          .line = 2,
          .column = 9},
         "Could not parse XML file. Possibly invalid syntax.\n/tmp/s.xml, line 2, column 9: A settings file "
         "has no "
         "document type declaration.",
         {}},
        {"file not parsed: no UTF-8",
         {.kind = Kind::fileNotParsed, .path = "/tmp/s.xml", .fileFault = Problem::FileFault::notUtf8},
         "Could not parse XML file. Possibly invalid syntax.\n/tmp/s.xml: Not valid UTF-8 text.",
         {}},
        {"key name unknown",
         {.kind = Kind::keyNameUnknown, .attribute = SettingsAttributes::longOutputKey, .fileText = "f2 %1"},
         "Invalid long output key: \"f2 %1\" is not a key name. Key names: Space, Enter, Tab, Shift+Tab, 0, "
         "1, 2, 3, "
         "4, ~1, ~2, ~3, ~4, [Up Arrow], [Down Arrow], [Left Arrow], [Right Arrow], F1, F2, F3, F4, F5, F6, "
         "F7, F8, "
         "F9, F10, F11, F12.",
         QStringLiteral(
             "Die Taste für lange Summtöne in der Datei ist ungültig. „f2 %1“ ist kein Tastenname. "
             "Tastennamen: Space, Enter, Tab, Shift+Tab, 0, 1, 2, 3, 4, ~1, ~2, ~3, ~4, [Up Arrow], "
             "[Down Arrow], [Left Arrow], [Right Arrow], F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, "
             "F12.")},
        {"number missing",
         {.kind = Kind::numberMissing, .attribute = SettingsAttributes::sensitivity, .fileText = "abc"},
         "Invalid sensitivity: \"abc\" is not a number.",
         QStringLiteral("Die Klarheitsschwelle in der Datei ist ungültig. „abc“ ist keine Zahl.")},
        {"decimal comma",
         {.kind = Kind::decimalComma,
          .attribute = SettingsAttributes::cutoff,
          .fileText = "1,5",
          .detail = "1.5"},
         "Invalid cutoff: \"1,5\" \u2014 write the number with a point: 1.5",
         QStringLiteral(
             "Die Grenze zwischen kurz und lang in der Datei ist ungültig. „1,5“ \u2013 schreiben Sie die "
             "Zahl mit Punkt: 1.5")},
        {"decimal comma after a point",
         {.kind = Kind::decimalComma, .attribute = SettingsAttributes::sensitivity, .fileText = "1.50,5"},
         "Invalid sensitivity: \"1.50,5\" \u2014 write the number with a point and without a comma.",
         QStringLiteral("Die Klarheitsschwelle in der Datei ist ungültig. „1.50,5“ \u2013 schreiben Sie die Zahl "
                        "mit Punkt und ohne Komma.")},
        {"file not saved: no space",
         {.kind = Kind::fileNotSaved,
          .path = oddFile,
          .fileFault = Problem::FileFault::system,
          .error = ENOSPC},
         "Could not write the settings file \"" + oddFile + "\": No space left on device.",
         QStringLiteral("Die Einstellungsdatei „") + QString::fromStdString(oddFile) +
             QStringLiteral("“ konnte nicht geschrieben werden: Kein Platz mehr auf dem Gerät.")},
        {"file not saved: no folder",
         {.kind = Kind::fileNotSaved,
          .path = "/nowhere/s.xml",
          .fileFault = Problem::FileFault::system,
          .error = ENOENT},
         "Could not write the settings file \"/nowhere/s.xml\": No such folder.",
         QStringLiteral(
             "Die Einstellungsdatei „/nowhere/s.xml“ konnte nicht geschrieben werden: Ordner nicht "
             "gefunden.")},
        {"file not saved: a link another user planted",
         {.kind = Kind::fileNotSaved, .path = "/tmp/s.xml", .fileFault = Problem::FileFault::protectedLink},
         "Could not write the settings file \"/tmp/s.xml\": It is reached through a symbolic link that "
         "another user "
         "put into a shared folder, and such a link is not followed.",
         {}},
        {"number out of range",
         {.kind = Kind::numberOutOfRange,
          .attribute = SettingsAttributes::sensitivity,
          .fileText = "9 (.*)+[x]$\\1 %1",
          .low = 0.0f,
          .high = 1.0f},
         "Sensitivity must be a decimal number from 0 to 1 (the file has \"9 (.*)+[x]$\\1 %1\").",
         QStringLiteral("Sensitivity muss eine Zahl mit Dezimalpunkt von 0 bis 1 sein (in der Datei steht "
                        "„9 (.*)+[x]$\\1 %1“).")},
        {"seconds out of range",
         {.kind = Kind::secondsOutOfRange,
          .attribute = SettingsAttributes::cutoff,
          .fileText = "99 \"",
          .low = 0.1f,
          .high = 2.5f},
         "Cutoff must be a decimal number of seconds from 0.1 to 2.5 (the file has \"99 \"\").",
         QStringLiteral("Cutoff muss eine Zahl mit Dezimalpunkt von 0.1 bis 2.5 Sekunden sein (in der Datei "
                        "steht „99 \"“).")},
        {"clarity readings not started",
         {.kind = Kind::clarityReadingsNotStarted},
         "The device did not start sending clarity readings.",
         QStringLiteral("Das Gerät hat nicht begonnen, Klarheitswerte zu senden.")},
        {"duration readings not started",
         {.kind = Kind::durationReadingsNotStarted},
         "The device did not answer the hum duration query.",
         QStringLiteral("Das Gerät hat die Abfrage der Summdauer nicht beantwortet.")},
        {"backup not written: no space",
         {.kind = Kind::backupNotWritten,
          .path = oddFile,
          .fileFault = Problem::FileFault::system,
          .error = ENOSPC},
         "The settings the device holds could not be backed up to \"" + oddFile + "\": No space left on device.",
         QStringLiteral("Die Einstellungen, die das Gerät gespeichert hat, konnten nicht in „") +
             QString::fromStdString(oddFile) + QStringLiteral("“ gesichert werden: Kein Platz mehr auf dem Gerät.")},
        {"backup not written: a folder that may not be written",
         {.kind = Kind::backupNotWritten,
          .path = "/home/anna/.local/share/quorvellane-wizard/backups",
          .fileFault = Problem::FileFault::system,
          .error = EACCES},
         "The settings the device holds could not be backed up to "
         "\"/home/anna/.local/share/quorvellane-wizard/backups\": Permission denied.",
         {}},
        {"backup not written: no folder",
         {.kind = Kind::backupNotWritten, .path = "/nowhere", .fileFault = Problem::FileFault::system, .error = ENOENT},
         "The settings the device holds could not be backed up to \"/nowhere\": No such folder.",
         QStringLiteral("Die Einstellungen, die das Gerät gespeichert hat, konnten nicht in „/nowhere“ gesichert "
                        "werden: Ordner nicht gefunden.")},
        {"programming interrupted",
         {.kind = Kind::programmingInterrupted},
         "Interrupted; the device was not programmed.",
         QStringLiteral("Unterbrochen; das Gerät wurde nicht programmiert.")},
    };
    // Callers get a reference to the one shared table; whoever wants to add rows has to copy it
    // first, as everyCase() does.
    return all;
}

// Where the wizard's English is not the command line's: a node that may not be opened is named
// with the wizard's own way to open it ("Fix access…"), not as a dongle that was not detected.
const std::map<std::string, std::string>& wizardEnglish() {
    // The key is Case::name, spelled exactly as in cases(). The order of the lines is that of the
    // command line's text, missing node first, but the advice differs: the command line repeats
    // its command for each node that may not be opened, since the command contains the path, while
    // the wizard gives one line per node and a single piece of advice at the end, even though two
    // nodes of this row are denied.
    static const std::map<std::string, std::string> texts = {
        {"no dongle, a node that may not be opened and one in use",
         "/dev/ttyACM9 does not exist. Check the name given with --port.\n\n/dev/ttyACM1 may be the Quorvellane "
         "Dongle, but you may not open it.\n" + oddNode +
             " is in use by another program. If it is the dongle, close that program and try again.\n/dev/ttyACM7 "
             "was asked for its version but stayed silent.\n/dev/my "
             "dongle's may be the Quorvellane Dongle, but you may not open it.\n\nPress "
             "\"Fix access…\" to let the person at this computer open it (it asks for the administrator's "
             "password), or add your user to the group that owns it (usually dialout) and log in again."},
    };
    return texts;
}

// The two texts of each attribute of the settings file, as they have always read.
const std::map<std::string, std::pair<std::string, std::string>>& attributeTexts() {
    // Keyed by the attribute's name in the settings file; the first text is for an attribute that
    // is missing, the second for one whose value is invalid. The texts are written out here and
    // not derived from the attribute table, so that a changed wording in the program shows up as a
    // failure. An attribute added to the table needs its entry here too.
    static const std::map<std::string, std::pair<std::string, std::string>> texts = {
        {"OutputPath", {"Missing output path", "Invalid output path"}},
        {"OutputMode", {"Missing output mode", "Invalid output mode"}},
        {"LongOutputEnabled", {"Missing long enabled", "Invalid long enabled"}},
        {"ShortOutputEnabled", {"Missing short enabled", "Invalid short enabled"}},
        {"LongOutputKey", {"Missing long output key", "Invalid long output key"}},
        {"ShortOutputKey", {"Missing short output key", "Invalid short output key"}},
        {"DirectOutputKey", {"Missing direct output key", "Invalid direct output key"}},
        {"Sensitivity", {"Missing sensitivity", "Invalid sensitivity"}},
        {"Cutoff", {"Missing cutoff", "Invalid cutoff"}},
    };
    return texts;
}

// The cases of the table, then a missing and an invalid case for every row of the attribute table.
std::vector<Case> everyCase() {
    // A copy, because the rows added below must not end up in the shared static table, where each
    // further call would add them again. Returning by value also lets callers loop directly over
    // the call: the temporary vector lives until the range-based loop ends.
    std::vector<Case> all = cases();
    // The loop follows the program's attribute table and not the map above, so an attribute new to
    // the program is noticed even if nobody thought of this test.
    for (const SettingsAttribute& row : SettingsAttributeTable::attributes()) {
        const auto texts = attributeTexts().find(row.name);
        if (texts == attributeTexts().end()) {
            // ADD_FAILURE marks the running test as failed and carries on, so several unknown
            // attributes are reported in one run. An ASSERT is not possible here, since it needs a
            // function that returns void. The row is then skipped because the iterator points to
            // no entry and must not be dereferenced.
            ADD_FAILURE() << row.name << ": an attribute whose texts this test does not know";
            continue;
        }
        // The four values go to name, problem, english and german. For Cutoff this gives a row
        // that expects "Missing cutoff". The German stays empty, so in the German test such a row
        // must only show some text that is not the English one.
        all.push_back(
            {row.name, {.kind = Kind::attributeMissing, .attribute = row.name}, texts->second.first, {}});
        // This row has the same name as the one before it; only the kind tells the two apart,
        // which is why traceOf() prints both.
        all.push_back(
            {row.name, {.kind = Kind::attributeInvalid, .attribute = row.name}, texts->second.second, {}});
    }
    return all;
}

// Names the row in the trace of a failed check. The name alone would not do, because each
// attribute of the settings file appears twice in everyCase(), once as missing and once as
// invalid.
std::string traceOf(const Case& c) {
    return std::string(c.name) + " (" + ProblemKinds::name(c.problem.kind) + ")";
}

} // namespace

// Guards the table itself and compares no texts. The tests below only see what everyCase() gives
// them, so a kind without a row would pass them unnoticed; here it fails.
TEST_F(ProblemTextsTest, EveryKindAndEveryAttributeHasItsCase) {
    std::set<Kind> covered;
    std::set<std::string> attributes;
    for (const Case& c : everyCase()) {
        covered.insert(c.problem.kind);
        // Only rows of this kind are counted. cases() has none of them, so they all come from the
        // loop over the attribute table, which adds the missing and the invalid row as a pair;
        // counting one of the two is enough. Rows such as the unknown key name also carry an
        // attribute and would, if counted, hide one that lacks its own rows.
        if (c.problem.kind == Kind::attributeMissing)
            attributes.insert(c.problem.attribute);
    }
    // EXPECT and not ASSERT, so that one run lists all the kinds without a case. A new kind has to
    // be entered in ProblemKinds::all to be asked for here.
    for (Kind kind : ProblemKinds::all)
        EXPECT_TRUE(covered.count(kind)) << ProblemKinds::name(kind) << " has no case";
    // An attribute unknown to attributeTexts() was skipped by everyCase(), and a name that stands
    // twice in the attribute table is held only once by the set. In both cases the set is smaller
    // than the table.
    EXPECT_EQ(attributes.size(), SettingsAttributeTable::attributes().size());
}

// No translation is installed, and the texts come from ProblemText::english(), the function
// without the wizard's wording. Both the fixed rows and the pairs made for each attribute pass
// through here.
TEST_F(ProblemTextsTest, TheEnglishIsByteForByteTheTextsOfTheCommandLineAndTheLog) {
    for (const Case& c : everyCase()) {
        // The trace is added to every check that fails until the end of this pass of the loop, so
        // a failed comparison says which row it belongs to.
        SCOPED_TRACE(traceOf(c));
        // Both sides are std::string, so bytes are compared: another kind of dash, a lost line
        // break or a doubled space is a failure. A deliberate change of wording has to be made in
        // the row as well.
        EXPECT_EQ(ProblemText::english(c.problem), c.english);
    }
}

// Without a translation the wizard shows the command line's English: its sentences are the same,
// but for the texts that name the wizard's own controls.
TEST_F(ProblemTextsTest, WithoutATranslationTheWizardShowsTheSameEnglish) {
    for (const Case& c : everyCase()) {
        SCOPED_TRACE(traceOf(c));
        // Found only for rows whose text names a control of the wizard. For all other rows, among
        // them those made for the attributes, the search ends at end() and the command line's
        // English is expected.
        const auto own = wizardEnglish().find(c.name);
        // toStdString() turns the QString into UTF-8, the encoding in which the expected texts
        // hold characters such as the ellipsis of "Fix access…".
        EXPECT_EQ(ProblemTexts::shown(c.problem).toStdString(), own != wizardEnglish().end() ? own->second : c.english);
    }
}

// A node that may be the dongle but may not be opened: the wizard says so, names "Fix access…",
// and says nothing of a dongle not detected or to be plugged in; with no such node the text of a
// dongle not detected stays.
TEST_F(ProblemTextsTest, ANodeThatMayNotBeOpenedIsNotADongleNotDetected) {
    // Each row must show exactly one of two things: the advice for a dongle that was not detected,
    // or the way to get access. A missing node does not belong in this table, because its text has
    // neither of them (see the rows for --port in cases()) and would fail the first check below.
    const struct {
        const char* name;
        Problem problem;
        // True if at least one of the row's nodes has Fate::permissionDenied, wherever it stands
        // in the list; the second row puts it behind a silent node for that reason.
        bool denied;
    } rows[] = {
        {"one node, may not be opened", {.kind = Kind::noDongle, .nodes = {{oddNode, Fate::permissionDenied}}}, true},
        {"a silent one, then one that may not be opened",
         {.kind = Kind::noDongle, .nodes = {{"/dev/ttyACM0", Fate::silent}, {"/dev/ttyACM1", Fate::permissionDenied}}},
         true},
        {"in use only", {.kind = Kind::noDongle, .nodes = {{"/dev/ttyACM0", Fate::busy}}}, false},
        {"silent only", {.kind = Kind::noDongle, .nodes = {{"/dev/ttyACM0", Fate::silent}}}, false},
    };
    // English has to come first: speakGerman() holds until the fixture is destroyed, so with the
    // order turned round both passes would run in German.
    for (const bool german : {false, true}) {
        if (german)
            speakGerman();
        // A problem without nodes gives the bare text for a dongle that was not detected. It is
        // fetched inside the loop, after the language is set, so that the search below looks for
        // the sentence in the language being shown.
        const QString notDetected = ProblemTexts::shown({.kind = Kind::noDongle});
        // The label is looked up in the catalogue as the connect panel's own text, so the message
        // must name it just as it is translated there. Without a translation, translate() returns
        // the source text, which serves the English pass. The source text must match the catalogue
        // to the last character, the single ellipsis character included, or the German pass would
        // search for the English label.
        const QString fixAccess = QCoreApplication::translate("ConnectPanelView", "Fix access…");
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (german ? ", German" : ", English"));
            const QString shown = ProblemTexts::shown(row.problem);
            // Comparing with !denied checks both directions at once: the sentence must be absent
            // when a node was denied and present when none was. The text shown is added to the
            // message because a bare true or false would not tell what went wrong.
            EXPECT_EQ(shown.contains(notDetected), !row.denied) << shown.toStdString();
            // German puts the label in „…“ and English in "…"; accepting either lets one check
            // serve both passes. The two searches are joined into one value before it is compared,
            // so a row without a denied node must not name the label in either form.
            EXPECT_EQ(shown.contains(QStringLiteral("„") + fixAccess + QStringLiteral("“")) ||
                          shown.contains(QStringLiteral("\"") + fixAccess + QStringLiteral("\"")),
                      row.denied)
                << shown.toStdString();
            // Each node has its line: those that could not be opened and those that stayed silent.
            for (const Problem::Node& node : row.problem.nodes)
                EXPECT_TRUE(shown.contains(QString::fromStdString(node.path))) << node.path;
        }
    }
    // The second pass of the loop left the German translation installed, so this needs no call of
    // its own. The loop only looks for parts of the text; here the whole German text is fixed for
    // a single denied node, where nothing stands before the node's line and the advice follows
    // after an empty line.
    EXPECT_EQ(ProblemTexts::shown(rows[0].problem).toStdString(),
              oddNode +
              " ist vielleicht der Dongle des Quorvellane, aber Sie haben kein Zugriffsrecht, um ihn zu öffnen.\n\n"
              "Drücken Sie „Zugriff einrichten…“, damit die Person an diesem Computer ihn öffnen darf (dabei wird "
              "nach dem Passwort des Administrators gefragt), oder fügen Sie Ihren Benutzer der Gruppe hinzu, der "
              "die Gerätedatei gehört (meist dialout), und melden Sie sich danach ab und wieder an.");
}

// The checks go from weak to strong: some text, not the English one, and, where the row spells it
// out, exactly the German one.
TEST_F(ProblemTextsTest, EveryTextHasItsGermanWithItsPartsKept) {
    speakGerman();
    for (const Case& c : everyCase()) {
        SCOPED_TRACE(traceOf(c));
        const QString german = ProblemTexts::shown(c.problem);
        EXPECT_FALSE(german.isEmpty());
        // Qt shows the source text when the catalogue has no entry, so a sentence that was never
        // translated comes out equal to the English and is caught here. For the row in
        // wizardEnglish() the wizard's source text differs from c.english, so there it is the
        // exact comparison below that would notice.
        EXPECT_NE(german.toStdString(), c.english) << "shown in English in the German wizard";
        // An empty expectation means that the row is held only to the two checks above. Texts put
        // together from parts need the full comparison, because a part that was lost or left in
        // English would still make a text that is neither empty nor equal to the English.
        if (!c.german.isEmpty()) {
            // Converted to std::string on both sides, which gtest prints as readable text when
            // they differ.
            EXPECT_EQ(german.toStdString(), c.german.toStdString());
        }
    }
}

// A setting read back otherwise names both values: the command line on the settings file's scale,
// the wizard as its pages show them (the threshold times ten, numbers in the shown language).
TEST_F(ProblemTextsTest, ANumberReadBackOtherwiseIsShownOnEachOnesScale) {
    // Case has one English text for the command line and the wizard; a number read back can need
    // two, because the two show the clarity threshold on different scales.
    struct NumberCase {
        Problem problem;
        std::string english;
        // Differs from english only for the threshold; the cutoff is in seconds in both places, so
        // its two texts are the same.
        std::string wizardEnglish;
        std::string german;
    };
    // The expected texts are joined as coded, error code, lead and then the setting with its
    // numbers, so that a row shows only what is special to it. The first row gives "Error code:
    // HT/RB", an empty line and "The device did not keep the new settings: it reads back threshold
    // 0.20, not 0.70."
    const std::string coded = "Failed to write instruction to device.\n\nError code: ";
    const std::string lead = "\n\nThe device did not keep the new settings: it reads back ";
    const std::string germanCoded = "Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: ";
    const std::string germanLead = "\n\nDas Gerät hat die neuen Einstellungen nicht behalten: Es meldet ";
    // The value read back is named first and the one sent second, the reverse of their order in
    // Problem. With 0.7 sent and 0.2 read back, the command line says 0.20, not 0.70; the wizard
    // multiplies by ten and says 2.00, not 7.00, and in German 2,00 statt 7,00. The cutoff is not
    // multiplied: 1.5 and 1.0 stay 1.50 and 1.00, and German changes only the decimal sign and
    // puts a space before the s.
    const std::vector<NumberCase> numberCases = {
        {{.kind = Kind::settingsNotKept,
          .code = "HT/RB",
          .setting = Problem::Setting::threshold,
          .sent = 0.7f,
          .readBack = 0.2f},
         coded + "HT/RB" + lead + "threshold 0.20, not 0.70.",
         coded + "HT/RB" + lead + "threshold 2.00, not 7.00.",
         germanCoded + "HT/RB" + germanLead + "die Klarheitsschwelle 2,00 statt 7,00 zurück."},
        {{.kind = Kind::settingsNotKept,
          .code = "HD/RB",
          .setting = Problem::Setting::cutoff,
          .sent = 1.5f,
          .readBack = 1.0f},
         coded + "HD/RB" + lead + "cutoff 1.00s, not 1.50s.",
         coded + "HD/RB" + lead + "cutoff 1.00s, not 1.50s.",
         germanCoded + "HD/RB" + germanLead + "die Kurz-/Lang-Grenze 1,00 s statt 1,50 s zurück."},
    };
    // All the English checks come before speakGerman(), since nothing switches the language back
    // within a test.
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(c.english);
        // The scale of the settings file, from 0 to 1 for the threshold, so that a number in the
        // log can be compared with the file directly.
        EXPECT_EQ(ProblemText::english(c.problem), c.english);
        EXPECT_EQ(ProblemTexts::shown(c.problem).toStdString(), c.wizardEnglish);
    }
    // From here on the wizard's text needs the decimal comma as well as the translated sentence; a
    // number formatted without regard to the language would give 2.00 and fail.
    speakGerman();
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(ProblemTexts::shown(c.problem).toStdString(), c.german);
    }
}

// The problems a session leaves when the device fails while connecting, reading and programming,
// taken from a session that talks to the simulated device, in both languages.
namespace {

// Unlike Case, a row holds no Problem: the failure is provoked in the simulated device and the
// session has to build the problem itself. Both texts are filled in for each row, because the test
// compares them without a check for empty ones.
struct SessionCase {
    const char* name;
    // Called when the simulated device is running and directly before the operation that is to
    // fail; for a row with program set, that is after the connection has been made.
    std::function<void(FakeQuorvellane&)> arrange;
    bool program; // connect first, then fail while programming
    // Compared with lastError() of the session, which must stay English although the wizard's
    // translation is installed.
    std::string english;
    QString german;
};

using Type = QuorvellaneMessageType;

// The rows break a session at different points: the link, a query while connecting, the writing of
// the thresholds, and the comparison after they have been written. The error codes in the expected
// texts are those the session gives for each point, so they are checked along with the wording.
const std::vector<SessionCase>& sessionCases() {
    static const std::vector<SessionCase> all = {
        {"link down", [](FakeQuorvellane& fake) { fake.setLinkDown(true); }, false,
         "Please ensure that your Quorvellane is turned on and in configuration mode.",
         QStringLiteral(
             "Bitte prüfen Sie, ob Ihr Quorvellane eingeschaltet ist und sich im Konfigurationsmodus "
             "befindet.")},
        {"read refused",
         [](FakeQuorvellane& fake) { fake.setFault(Type::MessageTypeHumDuration, FakeFault::ErrorFrame); },
         false, "Invalid response from dongle (Error code: QCHD/IV)",
         QStringLiteral("Ungültige Antwort vom Dongle (Fehlercode: QCHD/IV)")},
        {"write refused",
         [](FakeQuorvellane& fake) { fake.setFault(Type::MessageTypeHumThresholds, FakeFault::ErrorFrame); },
         true, "Failed to write instruction to device.\n\nError code: HT/SC",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: HT/SC")},
        {"threshold not kept",
         [](FakeQuorvellane& fake) {
             // The fault is set for the setting of the value and not for the message as a whole.
             // The write itself is therefore not what fails, as it is in the row before; the
             // failure is found when the settings are read back, and the expected text names 0.50
             // where the test sent 0.25. The wizard shows the same two numbers times ten, 5,00 and
             // 2,50.
             fake.setFaultOnSet(Type::MessageTypeHumThresholds, FakeFault::KeepOld);
         },
         true,
         "Failed to write instruction to device.\n\nError code: HT/RB\n\nThe device did not keep the new "
         "settings: it reads back threshold 0.50, not 0.25.",
         QStringLiteral("Ein Befehl konnte nicht an das Gerät übertragen werden.\n\nFehlercode: "
                        "HT/RB\n\nDas Gerät "
                        "hat die neuen Einstellungen nicht behalten: Es meldet die Klarheitsschwelle 5,00 "
                        "statt "
                        "2,50 zurück.")},
    };
    return all;
}

// Makes a background operation of the switch look like a plain call: it starts the operation,
// handles events until it is done and returns its result. If the time-out passes, the calling test
// is marked as failed here, so callers need no check of their own for it.
bool runAndWait(QuorvellaneSwitch& sw, const std::function<bool()>& operation) {
    // Atomic because the background operation writes these two while the waiting thread reads
    // them.
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    sw.runInBackground([&] {
        // The result has to be stored before the flag. With the default memory order, whoever sees
        // done as true also sees the final value of ok; the other way round, the waiting side
        // could pick up the initial false of an operation that succeeded.
        ok.store(operation());
        done.store(true);
    });
    // qWaitFor() goes on handling Qt events between its looks at the flag, so whatever is posted
    // to this thread meanwhile is still delivered; a blocking wait would hold it up. The limit is
    // 20000 ms, and it only matters when something hangs, since the wait ends once the flag is
    // set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    // False means that the operation failed or did not finish in time; the second is told apart by
    // the failed check above.
    return ok.load();
}

} // namespace

// German is installed for the whole test on purpose: the session's own text must still come out in
// English, which shows that the log does not follow the wizard's language, while the same problem
// is shown in German by the wizard.
TEST_F(ProblemTextsTest, ASessionsFailuresReadTheSameInTheLogAndInTheWizard) {
    speakGerman();
    for (const SessionCase& c : sessionCases()) {
        SCOPED_TRACE(c.name);
        // A new device and a new switch for each row, so that neither a fault nor an open session
        // carries over to the next. The switch is declared after the device and so destroyed
        // before it, also when an ASSERT below leaves the test early.
        FakeQuorvellane fake;
        fake.start();
        QuorvellaneSwitch sw;
        // Points the search for the dongle to the directory of the simulated device, so this has
        // to happen before the first connect().
        sw.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
        if (c.program) {
            // The programming rows need a session that works. If it does not come about, the rest
            // of the row would test something else, so the test stops here and prints the
            // session's own error.
            ASSERT_TRUE(runAndWait(sw, [&] { return sw.connect(); })) << sw.lastError().value_or("");
        }
        // Comes after the successful connect() of the programming rows, because a fault set
        // earlier could already strike while connecting. For the other rows connect() has not been
        // called yet, so there the fault meets the connecting itself.
        c.arrange(fake);
        // Only a programming row has a setting to write. The value is tied to the last row of
        // sessionCases(), which expects "not 0.25" in English and "statt 2,50" in German; change
        // them together.
        if (c.program)
            sw.setClarity(0.25f);
        // The operation has to fail for the texts below to exist. A time-out also returns false
        // and would satisfy this line, but runAndWait() has then reported a failure of its own.
        EXPECT_FALSE(runAndWait(sw, [&] { return c.program ? sw.commitSettingsToDevice() : sw.connect(); }));
        // The problem is kept as data, not as a sentence, which is what lets the wizard put it
        // into its own language after the session has already written it in English.
        const std::optional<Problem> problem = sw.lastProblem();
        // An ASSERT, because the optional is dereferenced below and that must not happen when it
        // is empty.
        ASSERT_TRUE(problem.has_value());
        // An error text that is not there is compared as an empty string, and since no row expects
        // one, that is a failure and not an access to an empty optional.
        EXPECT_EQ(sw.lastError().value_or(""), c.english);
        // Built from the same problem that lastError() has just described, so the two texts are
        // held to one failure and not to two runs that might differ.
        EXPECT_EQ(ProblemTexts::shown(*problem).toStdString(), c.german.toStdString());
        // Ends the session while the simulated device is still there; both objects are destroyed
        // at the end of this pass of the loop.
        sw.disconnect(false);
    }
}
