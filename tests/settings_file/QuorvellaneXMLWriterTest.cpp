/*
 * Checks the writer at two levels: the document text from documentText, and the file that write
 * leaves on disk. For values and order the text is parsed back with Qt's XML reader through
 * elementsOf, while one test compares it literally. The file tests work in a temporary folder and
 * several list that folder afterwards, so a stray helper file fails them as well as wrong content.
 * Failures are provoked by targets that cannot be written and by ScopedFileSizeLimit, which
 * changes a limit of the whole process for the length of a scope.
 */
#include "QuorvellaneXMLWriter.h"
#include "LogCapture.h"
#include "SettingsFileTestSupport.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <utility>
#include <vector>

using namespace SettingsFileTestSupport;

namespace {

using Types = QuorvellaneModelTypes;
using NameValue = std::pair<std::string, std::string>;

// The output keys keep their defaults, so the literal document in the first test also fixes those:
// Enter for long, Space for short and F1 for direct. The clarity member is what appears as
// Sensitivity.
QuorvellaneSettings exampleSettings() {
    QuorvellaneSettings s;
    s.outputPath = Types::OutputPath::USBKeyboard;
    s.outputMode = Types::OutputMode::LongShort;
    s.longEnabled = true;
    s.shortEnabled = true;
    s.clarity = 0.5f;
    s.cutoff = 1.0f;
    return s;
}

// The elements of a document with their attributes in document order; fails the test when the
// document is not well-formed or holds anything but elements.
std::vector<std::pair<std::string, std::vector<NameValue>>> elementsOf(const QByteArray& text) {
    // Elements are listed flat in the order they start, so a nested element would show up as an
    // extra entry and break the size checks of the callers.
    std::vector<std::pair<std::string, std::vector<NameValue>>> elements;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            std::vector<NameValue> attrs;
            for (const QXmlStreamAttribute& a : xml.attributes())
                attrs.emplace_back(a.qualifiedName().toString().toStdString(),
                                   a.value().toString().toStdString());
            elements.emplace_back(xml.qualifiedName().toString().toStdString(), attrs);
        } else if (token == QXmlStreamReader::Characters) {
            ADD_FAILURE() << "text in the document: " << xml.text().toString().toStdString();
        }
    }
    // A syntax error also makes atEnd() true, so the loop ends on malformed text and the error is
    // reported here. A fatal ASSERT cannot be used because the function returns a value.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return elements;
}

TEST(QuorvellaneXMLWriter, ExampleDocumentText) {
    // Compared literally because parsing hides details such as quoting, the lack of a line break
    // after the declaration and the newline at the end.
    EXPECT_EQ(
        QuorvellaneXMLWriter::documentText(exampleSettings()).toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<VibrationSwitch OutputPath=\"USBKeyboard\" OutputMode=\"LongShort\" LongOutputEnabled=\"true\" "
        "ShortOutputEnabled=\"true\" LongOutputKey=\"Enter\" ShortOutputKey=\"Space\" DirectOutputKey=\"F1\" "
        "Sensitivity=\"0.50\" Cutoff=\"1.00\"/>\n");
}

TEST(QuorvellaneXMLWriter, OneEmptyRootWithTheNineAttributesInOrder) {
    // Indexed by the numeric value of the enumerator, so both lists must follow the order in which
    // the enumerators are numbered.
    const char* const pathNames[] = {"Switch", "USBKeyboard", "BTKeyboard"};
    const char* const modeNames[] = {"Direct", "LongShort"};
    for (Types::OutputPath path : Types::allOutputPaths) {
        for (Types::OutputMode mode : Types::allOutputModes) {
            for (bool longOn : {false, true}) {
                QuorvellaneSettings s;
                s.outputPath = path;
                s.outputMode = mode;
                s.longEnabled = longOn;
                // Always the opposite of longEnabled, so that writing one flag under the other's
                // name is noticed.
                s.shortEnabled = !longOn;
                // The array runs direct, short, long, the reverse of the attribute order. Tilde3
                // therefore comes out under DirectOutputKey and ShiftTab under LongOutputKey.
                s.outputKeys = {Types::OutputKey::Tilde3, Types::OutputKey::UpArrow,
                                Types::OutputKey::ShiftTab};
                // Two decimals are written with rounding: 0.456 goes up to "0.46" and 1.234 goes
                // down to "1.23".
                s.clarity = 0.456f;
                s.cutoff = 1.234f;
                const auto elements = elementsOf(QuorvellaneXMLWriter::documentText(s));
                ASSERT_EQ(elements.size(), 1u);
                EXPECT_EQ(elements[0].first, "VibrationSwitch");
                const std::vector<NameValue> expected{
                    {"OutputPath", pathNames[static_cast<int>(path)]},
                    {"OutputMode", modeNames[static_cast<int>(mode)]},
                    {"LongOutputEnabled", longOn ? "true" : "false"},
                    {"ShortOutputEnabled", longOn ? "false" : "true"},
                    {"LongOutputKey", "Shift+Tab"},
                    {"ShortOutputKey", "[Up Arrow]"},
                    {"DirectOutputKey", "~3"},
                    {"Sensitivity", "0.46"},
                    {"Cutoff", "1.23"},
                };
                EXPECT_EQ(elements[0].second, expected);
            }
        }
    }
}

TEST(QuorvellaneXMLWriter, EveryKeyIsWrittenAsItsDisplayString) {
    for (Types::OutputKey key : Types::keyDisplayOrder()) {
        QuorvellaneSettings s;
        s.outputKeys = {key, key, key};
        const auto elements = elementsOf(QuorvellaneXMLWriter::documentText(s));
        ASSERT_EQ(elements.size(), 1u);
        const std::string& text = Types::keyDisplayString(key);
        // Positions 4 to 6 are the key attributes in the order fixed by the previous test. at()
        // throws if the list is too short.
        EXPECT_EQ(elements[0].second.at(4), NameValue("LongOutputKey", text));
        EXPECT_EQ(elements[0].second.at(5), NameValue("ShortOutputKey", text));
        EXPECT_EQ(elements[0].second.at(6), NameValue("DirectOutputKey", text));
    }
}

TEST(QuorvellaneXMLWriter, WriteLogsTheDocumentAndStoresItAsUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.xml");
    const QuorvellaneSettings s = exampleSettings();
    LogCapture log;
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path, s));
    const QByteArray text = QuorvellaneXMLWriter::documentText(s);
    ASSERT_TRUE(text.endsWith("/>\n"));
    // The log line has no final newline, so the last byte is cut off the document before
    // comparing. The check above makes sure that this byte is the newline.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"XML Document:", text.chopped(1).toStdString()}));
    const QByteArray stored = readBytes(path);
    EXPECT_EQ(stored, text);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(stored);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_EQ(decoded.count('\n'), 1) << "one line";
}

TEST(QuorvellaneXMLWriter, WriteReplacesAnExistingFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.xml");
    // Longer than the new document, so bytes left over from the old file would show if it were
    // overwritten without being cut short.
    writeBytes(path, QByteArray(4096, 'x'));
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path, exampleSettings()));
    EXPECT_EQ(readBytes(path), QuorvellaneXMLWriter::documentText(exampleSettings()));
    // The folder may hold nothing else, which rules out a temporary file left behind by the write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"settings.xml"});
}

TEST(QuorvellaneXMLWriter, UnwritableTargetsFailWithTheLogLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("plain-file"), "not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder"));
    // In order: the parent folder does not exist, the parent is a plain file, the target itself is
    // a folder, and the path is empty.
    const QString targets[] = {
        dir.filePath("no-such-folder/settings.xml"),
        dir.filePath("plain-file/settings.xml"),
        dir.filePath("a-folder"),
        QString(),
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        LogCapture log;
        EXPECT_FALSE(QuorvellaneXMLWriter::write(target, exampleSettings()));
        const auto lines = log.lines();
        // The heading and the document are logged even when nothing can be stored, and the failure
        // line comes last.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "XML Document:");
        EXPECT_EQ(lines[2], "Write failed. Boo.");
    }
    // The file and the folder that stood in the way must survive the failed attempts, with no new
    // entry beside them.
    EXPECT_EQ(readBytes(dir.filePath("plain-file")), "not a folder");
    EXPECT_TRUE(QFileInfo(dir.filePath("a-folder")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{"a-folder", "plain-file"}));
}

// Limits the size of any file this process writes, so that writing the document itself fails
// part-way (even as root), the way a full disk would.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignoring it
        // first lets the write call return an error that the writer can handle.
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_previous);
        rlimit limit = _previous;
        // Only the soft limit is lowered. With the hard limit untouched, a process without special
        // rights may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        _ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is restored before the signal handler, so that there is no moment with the low
    // limit and the default, fatal action together.
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }
    // A copy would restore the limit and the handler a second time, possibly while the other
    // object still relies on them.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    // Must be checked before relying on the limit, since a constructor that could not set it
    // reports this nowhere else.
    bool ok() const { return _ok; }

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = SIG_DFL;
    bool _ok = false;
};

TEST(QuorvellaneXMLWriter, FailedWriteLeavesTheOldFileByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.xml");
    QuorvellaneSettings old;
    // Makes the old document differ from the example one, so that finding the old bytes afterwards
    // cannot be mistaken for a successful write.
    old.cutoff = 2.25f;
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path, old));
    const QByteArray before = readBytes(path);
    ASSERT_FALSE(before.isEmpty());

    LogCapture log;
    bool written = true;
    {
        // 32 bytes is less than the 38 of the XML declaration alone, so the document cannot fit.
        // The inner scope lifts the limit before the checks, because it would apply to other files
        // this process writes too.
        ScopedFileSizeLimit limit(32);
        ASSERT_TRUE(limit.ok());
        written = QuorvellaneXMLWriter::write(path, exampleSettings());
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("Write failed. Boo."));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"settings.xml"});
}

TEST(QuorvellaneXMLWriter, GermanLocaleStillWritesDecimalPoints) {
    // German uses a decimal comma, which would turn 0.46 into "0,46" if the number were formatted
    // by the locale. The object has to live until the document has been made.
    ScopedGermanLocale german;
    if (!german.available())
        QV_SKIP_WITHOUT_LOCALE("de_DE.UTF-8");
    QuorvellaneSettings s = exampleSettings();
    s.clarity = 0.456f;
    s.cutoff = 1.5f;
    const auto elements = elementsOf(QuorvellaneXMLWriter::documentText(s));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].second.at(7), NameValue("Sensitivity", "0.46"));
    EXPECT_EQ(elements[0].second.at(8), NameValue("Cutoff", "1.50"));
}

} // namespace
