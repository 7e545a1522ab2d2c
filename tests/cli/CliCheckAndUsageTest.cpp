/*
 * Runs the command-line program as a process of its own and holds its exit code, standard output
 * and standard error against expected text. The exit codes under test are 0 for success, 1 for a
 * file or device that could not be used, and 2 for a command line that makes no sense. Results go
 * to standard output and messages to standard error, so most tests check that the other stream
 * stays empty. The tests share no state: those that need files make their own temporary folder,
 * and the two that need a device start a FakeQuorvellane and point the program at it.
 */
#include "CliTestSupport.h"
#include "LocaleRequirement.h"

#include <QTemporaryDir>

#include <clocale>

using namespace CliTestSupport;

namespace {

TEST(CliCheck, PrintsTheNineValuesOfAGoodFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("good.xml");
    // Attributes in another order, a value with three decimals and a boolean spelled "yes": the
    // program reads what the wizard reads.
    writeFile(file, "<VibrationSwitch Cutoff=\"2.5\" Sensitivity=\"0.456\" OutputMode=\"LongShort\" "
                    "OutputPath=\"USBKeyboard\" LongOutputEnabled=\"yes\" ShortOutputEnabled=\"0\" "
                    "LongOutputKey=\"[Up Arrow]\" ShortOutputKey=\"Shift+Tab\" DirectOutputKey=\"~4\"/>");
    const CliResult r = CliProcess::run({"check", file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    // The whole text is compared, so the order of the lines is fixed too, however the attributes
    // are ordered in the file. Numbers come out with two decimals: 0.456 is rounded to 0.46 and
    // 2.5 is padded to 2.50. The two booleans are normalised, "yes" to true and "0" to false.
    EXPECT_EQ(r.outText(), "OutputPath: USBKeyboard\n"
                           "OutputMode: LongShort\n"
                           "LongOutputEnabled: true\n"
                           "ShortOutputEnabled: false\n"
                           "LongOutputKey: [Up Arrow]\n"
                           "ShortOutputKey: Shift+Tab\n"
                           "DirectOutputKey: ~4\n"
                           "Sensitivity: 0.46\n"
                           "Cutoff: 2.50\n");
}

// Scripts read the numbers, so they carry a point whatever the user's locale says.
TEST(CliLocale, NumbersKeepTheirPointUnderAGermanLocale) {
    // The name is copied into a string because the next setlocale call may overwrite the buffer
    // the returned pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool available = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Put back at once: the locale was switched only to learn whether it is installed. The program
    // under test gets it through its environment instead.
    std::setlocale(LC_ALL, previous.c_str());
    if (!available)
        QV_SKIP_WITHOUT_LOCALE("de_DE.UTF-8");
    // LC_ALL outranks LANG and the single LC_ variables, so the locale of whoever runs the tests
    // does not decide the outcome.
    const QStringList german{"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};

    QTemporaryDir dir;
    const QString file = dir.filePath("good.xml");
    writeFile(
        file,
        "<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"Direct\" LongOutputEnabled=\"true\" "
        "ShortOutputEnabled=\"false\" LongOutputKey=\"F1\" ShortOutputKey=\"F1\" DirectOutputKey=\"F1\" "
        "Sensitivity=\"0.456\" Cutoff=\"1.5\"/>");
    // This covers reading as well as printing: a parser that followed the German locale would stop
    // at the point and take "0.456" for 0.
    const CliResult checked = CliProcess::runWithEnvironment({"check", file}, german);
    EXPECT_EQ(checked.exitCode, 0) << checked.errText();
    const std::vector<std::string> values = lines(checked.out);
    // Must end the test on a mismatch, since the lines below index up to 8.
    ASSERT_EQ(values.size(), 9u) << checked.outText();
    EXPECT_EQ(values[7], "Sensitivity: 0.46");
    EXPECT_EQ(values[8], "Cutoff: 1.50");

    FakeQuorvellane fake;
    // 0.25 is exact in binary and has just two decimals, so no rounding can blur the comparison
    // below.
    fake.setClarity(0.25f);
    fake.start();
    const CliResult monitored =
        CliProcess::runWithEnvironment(at(fake, {"monitor", "clarity", "--seconds", "0.5"}), german);
    EXPECT_EQ(monitored.exitCode, 0) << monitored.errText();
    // Without this, a run that printed nothing would pass, as the loop would have nothing to
    // compare.
    ASSERT_FALSE(lines(monitored.out).empty());
    for (const std::string& reading : lines(monitored.out))
        EXPECT_EQ(reading, "0.25");
}

// A complete file with one attribute's text replaced.
QByteArray completeWith(const QByteArray& attribute, const QByteArray& text) {
    QByteArray element =
        "<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"LongShort\" LongOutputEnabled=\"true\" "
        "ShortOutputEnabled=\"true\" LongOutputKey=\"Enter\" ShortOutputKey=\"Space\" "
        "DirectOutputKey=\"F1\" Sensitivity=\"0.50\" Cutoff=\"1.00\"/>";
    // Finds the first character of the value: the 3 counts the leading space, the equals sign and
    // the opening quote. The space keeps a name from matching inside a longer one. The attribute
    // must be one the element has, because a result of -1 from indexOf is not handled here.
    const qsizetype at = element.indexOf(" " + attribute + "=\"") + attribute.size() + 3;
    return element.replace(at, element.indexOf('"', at) - at, text);
}

TEST(CliCheck, ABrokenFileExitsOneWithTheReason) {
    const std::string keyNames =
        "Key names: Space, Enter, Tab, Shift+Tab, 0, 1, 2, 3, 4, ~1, ~2, ~3, ~4, [Up "
        "Arrow], [Down Arrow], [Left Arrow], [Right Arrow], F1, F2, F3, F4, F5, F6, F7, "
        "F8, F9, F10, F11, F12.";
    // One broken file and what is expected on standard error, the error text without its final
    // newline.
    struct Case {
        QByteArray contents;
        std::string error;
        // Where the parser stopped, after the file's name; empty where the text names no file.
        std::string place;
    };
    // Several files have more than one thing wrong, and the expected text fixes which is reported:
    // the first also lacks Cutoff, yet the short enabled flag is named. An OutputPath on another
    // element does not count. Names are matched by case, so "direct" and "f2" fail. Column 16 is
    // the length of "<VibrationSwitch". For a decimal comma the advice keeps the digits given:
    // "1,5" becomes 1.5, not 1.50.
    const Case cases[] = {
        {"<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"Direct\" LongOutputEnabled=\"true\" "
         "LongOutputKey=\"F1\" ShortOutputKey=\"F1\" DirectOutputKey=\"F1\" Sensitivity=\"0.5\"/>",
         "Missing short enabled", ""},
        {"<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"direct\"/>", "Invalid output mode", ""},
        {"<Other OutputPath=\"Switch\"/>", "Missing output path", ""},
        {"", "Could not parse XML file. Possibly invalid syntax.",
         ", line 1, column 0: Premature end of document."},
        {"<VibrationSwitch", "Could not parse XML file. Possibly invalid syntax.",
         ", line 1, column 16: Premature end of document."},
        {completeWith("LongOutputKey", "Return"),
         "Invalid long output key: \"Return\" is not a key name. " + keyNames, ""},
        {completeWith("DirectOutputKey", "f2"),
         "Invalid direct output key: \"f2\" is not a key name. " + keyNames, ""},
        {completeWith("ShortOutputKey", ""), "Invalid short output key: \"\" is not a key name. " + keyNames,
         ""},
        {completeWith("Sensitivity", "abc"), "Invalid sensitivity: \"abc\" is not a number.", ""},
        {completeWith("Cutoff", " "), "Invalid cutoff: \" \" is not a number.", ""},
        {completeWith("Sensitivity", "0,50"),
         "Invalid sensitivity: \"0,50\" \u2014 write the number with a point: 0.50", ""},
        {completeWith("Cutoff", "1,5"), "Invalid cutoff: \"1,5\" \u2014 write the number with a point: 1.5",
         ""},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("broken.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        writeFile(file, c.contents);
        const CliResult r = CliProcess::run({"check", file});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        // No values may appear for a broken file, not even those that were read before the fault.
        EXPECT_EQ(r.outText(), "");
        const std::string placeLine = c.place.empty() ? "" : "\n" + file.toStdString() + c.place;
        EXPECT_EQ(r.errText(), c.error + placeLine + "\n");
    }
    // The leading number of a text that goes on with something else is still its number.
    writeFile(file, completeWith("Cutoff", "1.5s"));
    const CliResult leading = CliProcess::run({"check", file});
    EXPECT_EQ(leading.exitCode, 0) << leading.errText();
    EXPECT_NE(leading.outText().find("Cutoff: 1.50\n"), std::string::npos) << leading.outText();

    const std::string folder = dir.path().toStdString();
    const CliResult missing = CliProcess::run({"check", dir.filePath("absent.xml")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errText(),
              "Could not load contents of XML file\n" + folder + "/absent.xml: No such file.\n");
    const CliResult folderNamed = CliProcess::run({"check", dir.path()});
    EXPECT_EQ(folderNamed.exitCode, 1);
    EXPECT_EQ(folderNamed.errText(), "Could not load contents of XML file\n" + folder + ": Is a folder.\n");
}

TEST(CliCheck, AcceptsWhatReadWrote) {
    FakeQuorvellane fake;
    fake.start();
    QTemporaryDir dir;
    const QString file = dir.filePath("device.xml");
    // Has to succeed first, or the check below would fail for want of a file rather than for its
    // contents.
    ASSERT_EQ(CliProcess::run(at(fake, {"read", file})).exitCode, 0);
    const CliResult r = CliProcess::run({"check", file});
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(lines(r.out).size(), 9u);
}

TEST(CliUsage, AUsageErrorExitsTwoWithTheUsageTextOnStandardError) {
    // In order: no command, an unknown command, an option without its value, two options that
    // exclude each other, an unknown quantity, a duration that is not a number, a missing file,
    // one file too many, and an unknown option.
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"--port"},
        {"--port", "/dev/null", "--dev-dir", "/tmp", "list"},
        {"monitor", "loudness"},
        {"monitor", "clarity", "--seconds", "soon"},
        {"program"},
        {"check", "a.xml", "b.xml"},
        {"--bogus", "list"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = CliProcess::run(args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.outText(), "");
        // rfind with position 0 can match only at the start, so this tests the prefix. The reason
        // that follows it is left unchecked.
        EXPECT_EQ(r.errText().rfind("quorvellane-cli: ", 0), 0u) << r.errText();
        EXPECT_NE(r.errText().find(
                      "\n\nUsage: quorvellane-cli [--port PATH | --dev-dir DIR] [--verbose] COMMAND\n"),
                  std::string::npos)
            << r.errText();
    }
}

TEST(CliUsage, HelpPrintsTheUsageOnStandardOutput) {
    const CliResult r = CliProcess::run({"--help"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    // Help that was asked for is a result: same usage text as after an error, but on the other
    // stream and with exit code 0.
    EXPECT_EQ(r.outText().rfind("Usage: quorvellane-cli", 0), 0u);
    EXPECT_EQ(r.errText(), "");
}

TEST(CliUsage, VersionPrintsTheProjectsVersion) {
    const CliResult r = CliProcess::run({"--version"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), std::string("quorvellane-cli ") + QV_VERSION + "\n");
    EXPECT_EQ(r.errText(), "");
}

// The program's own setup-access, with the real system: a node without a USB device behind it is
// refused before anything could be written, as root or not, dry run or not.
TEST(CliSetupAccess, ANodeWithoutAUsbDeviceIsRefusedWithNothingWritten) {
    // The two forms also place --port after and before the command, and both must be understood.
    for (const QStringList& args : {QStringList{"setup-access", "--dry-run", "--port", "/dev/null"},
                                    QStringList{"--port", "/dev/null", "setup-access"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = CliProcess::run(args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        // The program runs as the same user as this test, so the test's own user ID tells which
        // message to expect. Root or a dry run gets as far as looking for the USB device; an
        // ordinary user is given the sudo command to run, on a line of its own and with the same
        // port.
        if (::geteuid() == 0 || args.contains("--dry-run")) {
            EXPECT_NE(r.errText().find("Could not find the USB device of /dev/null"), std::string::npos)
                << r.errText();
        } else {
            EXPECT_NE(r.errText().find("\n  sudo quorvellane-cli setup-access --port /dev/null\n"),
                      std::string::npos)
                << r.errText();
        }
    }
}

} // namespace
