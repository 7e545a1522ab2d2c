// quorvellane-cli sheet: the settings sheet of a file as a PDF, in English, without a display.
#include "CliTestSupport.h"
#include "PdfText.h"
#include "QuorvellaneXMLLoader.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

// The sheet test expects these exact values, and the load-failure test edits the literal text
// Cutoff="1.00". If that attribute is respelled here, the replacement finds nothing and the file
// stays loadable.
const QByteArray changedFile =
    "<VibrationSwitch OutputPath=\"USBKeyboard\" OutputMode=\"LongShort\" LongOutputEnabled=\"true\" "
    "ShortOutputEnabled=\"true\" LongOutputKey=\"[Up Arrow]\" ShortOutputKey=\"Space\" DirectOutputKey=\"F1\" "
    "Sensitivity=\"0.65\" Cutoff=\"1.00\"/>";

// The program run with no display at all and a German locale: it needs neither, and speaks English.
CliResult runWithoutDisplay(const QStringList& arguments) {
    CliProcess process;
    // The child process takes its environment when it starts, so both changes must come before
    // start().
    process.removeEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    process.setEnvironment({"LANG=de_DE.UTF-8", "LANGUAGE=de"});
    if (!process.start(arguments))
        return {};
    return process.finish();
}

} // namespace

TEST(CliSheet, WritesTheSheetOfAFileInEnglishWithoutADisplay) {
    QV_REQUIRE_PDFTOTEXT();
    QTemporaryDir dir;
    const QString file = dir.filePath("anna.xml");
    writeFile(file, changedFile);
    const QString pdf = dir.filePath("anna.pdf");
    const CliResult r = runWithoutDisplay({"sheet", file, pdf});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "The settings sheet was written to \"" + pdf.toStdString() + "\".\n");

    const QString text = PdfText::ofFile(pdf);
    EXPECT_EQ(PdfText::pageCount(text), 1);
    // Each row pairs a printed label with its value and whether it carries the mark for a value
    // that is not the default. Long output "On" has no mark, while the clarity row does. Clarity
    // is printed on a scale of ten beside the file's own number: 0.65 * 10 gives 6.50.
    const struct {
        const char* label;
        const char* value;
        bool marked;
    } rows[] = {
        {"Mode", "Long/short mode", true},
        {"Short output", "On", true},
        {"Long output", "On", false},
        {"Output", "USB keyboard", true},
        {"Key in direct mode", "F1", false},
        {"Key of a short hum", "Space", false},
        {"Key of a long hum", "[Up Arrow]", true},
        {"Clarity threshold", "6.50 of 10 (0.65 in the settings file)", true},
        {"Long/short cutoff", "1.00 s", true},
    };
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.label);
        const std::optional<PdfText::Row> row = PdfText::row(text, expected.label, "*");
        // Stops here when the label is not in the text, because the next lines dereference the
        // optional.
        ASSERT_TRUE(row) << text.toStdString();
        EXPECT_EQ(row->value.toStdString(), expected.value);
        EXPECT_EQ(row->marked, expected.marked);
    }
    // The sheet is made from a file alone, with no device connected that it could name.
    EXPECT_TRUE(text.contains("Device: not known"));
    EXPECT_TRUE(text.contains("* differs from the device's default"));
}

TEST(CliSheet, AFileThatFailsToLoadGivesItsProblemAndNoPdf) {
    QTemporaryDir dir;
    const QString file = dir.filePath("broken.xml");
    // replace() edits in place, so it works on a copy and leaves the shared constant as it was for
    // the other tests.
    writeFile(file, QByteArray(changedFile).replace("Cutoff=\"1.00\"", "Cutoff=\"9.5\""));
    const QString pdf = dir.filePath("broken.pdf");
    const CliResult r = runWithoutDisplay({"sheet", file, pdf});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    // The expected text comes from loading the same file in the test itself, so the command must
    // pass on the loader's message unaltered, whatever its wording.
    EXPECT_EQ(r.errText(), QuorvellaneXMLLoader::load(file).error() + "\n");
    EXPECT_FALSE(QFile::exists(pdf));

    // The same PDF path serves again, since the check above showed that the first run left nothing
    // there.
    const CliResult missing = runWithoutDisplay({"sheet", dir.filePath("missing.xml"), pdf});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errText(), QuorvellaneXMLLoader::load(dir.filePath("missing.xml")).error() + "\n");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(CliSheet, TheOutputMustBeARegularFileOrNew) {
    QTemporaryDir dir;
    const QString file = dir.filePath("anna.xml");
    writeFile(file, changedFile);
    const struct {
        QString output;
        std::string reason;
    } cases[] = {
        {dir.path(), "Is a folder"},
        {"/dev/null", "Not a regular file"},
        {dir.filePath("missing/anna.pdf"), "No such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const CliResult r = runWithoutDisplay({"sheet", file, c.output});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errText(),
                  "Could not write the settings sheet \"" + c.output.toStdString() + "\": " + c.reason + ".\n");
    }
    // /dev/null must still be a character device: a file renamed over it would have taken the
    // node's place.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A regular file is replaced.
    const QString existing = dir.filePath("old.pdf");
    writeFile(existing, "old contents");
    const CliResult replaced = runWithoutDisplay({"sheet", file, existing});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errText();
    // The PDF signature at the very start shows that the old text was replaced, not appended to.
    EXPECT_TRUE(readFile(existing).startsWith("%PDF-"));
}

TEST(CliSheet, TheCommandNeedsBothFiles) {
    // Too few arguments, one too many, and "-" in either place. Unlike read, sheet does not take
    // "-" for a standard stream.
    for (const QStringList& arguments :
         {QStringList{"sheet"}, QStringList{"sheet", "a.xml"}, QStringList{"sheet", "a.xml", "b.pdf", "c"},
          QStringList{"sheet", "-", "b.pdf"}, QStringList{"sheet", "a.xml", "-"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult r = CliProcess::run(arguments);
        ASSERT_TRUE(r.finished);
        // Wrong usage ends with 2, which sets it apart from the 1 of a sheet that could not be
        // made.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.errText().find("Usage: quorvellane-cli"), std::string::npos);
    }
}
