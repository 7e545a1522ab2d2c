// File names are bytes: a name that is not UTF-8 (written under a Latin-1 locale, copied from an
// old disk) names exactly the file it names, and messages show it as it was given.
#include "CliTestSupport.h"
#include "QuorvellaneXMLLoader.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace CliTestSupport;

namespace {

QByteArray settingsWithSensitivity(const char* sensitivity) {
    return QByteArray(
               "<?xml version=\"1.0\"?><VibrationSwitch OutputPath=\"USBKeyboard\" OutputMode=\"Direct\" "
               "LongOutputEnabled=\"true\" ShortOutputEnabled=\"false\" LongOutputKey=\"F5\" "
               "ShortOutputKey=\"Tab\" DirectOutputKey=\"F2\" Sensitivity=\"") +
           sensitivity + "\" Cutoff=\"1.00\"/>";
}

void writeBytes(const std::string& path, const QByteArray& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.good()) << path;
    out.write(bytes.constData(), bytes.size());
    ASSERT_TRUE(out.good()) << path;
}

std::optional<QByteArray> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.good())
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The names of a directory's entries, as bytes.
std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().native());
    return names;
}

struct NonUtf8Names : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        base = dir.path().toStdString() + "/";
        // "café.xml" in Latin-1, and the name a detour through a QString makes of it: the
        // replacement character U+FFFD in UTF-8. The second holds other values, so reading it
        // instead of the first shows.
        latin1Name = base + "caf\xe9.xml";
        replacedName = base + "caf\xef\xbf\xbd.xml";
        writeBytes(latin1Name, settingsWithSensitivity("0.30"));
        writeBytes(replacedName, settingsWithSensitivity("0.90"));
    }

    QTemporaryDir dir;
    std::string base;
    std::string latin1Name;
    std::string replacedName;
};

TEST_F(NonUtf8Names, CheckReadsTheFileNamed) {
    const CliResult r = CliProcess::runBytes({"check", latin1Name});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    const std::vector<std::string> values = lines(r.out);
    ASSERT_EQ(values.size(), 9u) << r.outText();
    EXPECT_EQ(values[7], "Sensitivity: 0.30");
    EXPECT_EQ(values[6], "DirectOutputKey: F2");

    const CliResult missing = CliProcess::runBytes({"check", base + "absent\xe9.xml"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errText(),
              "Could not load contents of XML file\n" + base + "absent\xe9.xml: No such file.\n")
        << "the name as given, byte for byte";
}

TEST_F(NonUtf8Names, ProgramUsesTheFileNamedAndNamesItAsGiven) {
    FakeQuorvellane fake;
    fake.start();
    const CliResult r = CliProcess::runBytes(atBytes(fake, {"program", latin1Name}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    const std::string done = "The device was programmed with the settings of \"" + latin1Name + "\".\n";
    ASSERT_GE(r.err.size(), static_cast<qsizetype>(done.size())) << r.errText();
    EXPECT_EQ(r.errText().substr(r.err.size() - done.size()), done);
    EXPECT_EQ(fake.writeCount(), 1);
    EXPECT_FLOAT_EQ(fake.storedSettings().apThreshold, 0.30f);
}

TEST_F(NonUtf8Names, ReadWritesTheFileNamed) {
    FakeQuorvellane fake;
    fake.start();
    const std::string target = base + "new\xff.xml";
    const CliResult r = CliProcess::runBytes(atBytes(fake, {"read", target}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    // The file written is named as it was given, byte for byte.
    EXPECT_EQ(r.errText(), "The device's settings were written to \"" + target + "\".\n");
    const std::optional<QByteArray> written = readBytes(target);
    ASSERT_TRUE(written.has_value()) << "no file by the name given";
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(*written);
    EXPECT_TRUE(loaded.ok) << loaded.error();
    // Beside the two files of the fixture only the new one, with no temporary file left over.
    std::vector<std::string> names = entries(dir.path().toStdString());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"caf\xe9.xml", "caf\xef\xbf\xbd.xml", "new\xff.xml"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_F(NonUtf8Names, AFailedReadNamesTheFileAsGiven) {
    FakeQuorvellane fake;
    fake.start();
    const std::string target = base + "missing\xe9/device.xml";
    const CliResult r = CliProcess::runBytes(atBytes(fake, {"read", target}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errText(), "Could not write the settings file \"" + target + "\": No such folder.\n");
}

} // namespace
