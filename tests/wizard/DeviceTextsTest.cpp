// The device layer's and the settings file's English failure texts in the wizard's language: each
// known text, piece by piece where it is put together from several, with its names and numbers kept
// as they were; any other text as it is.
#include "DeviceTexts.h"

#include "DeviceSession.h"
#include "DongleDiscovery.h"
#include "FakeQuorvellane.h"
#include "MarkingTranslator.h"
#include "QuorvellaneMessageType.h"
#include "QuorvellaneSwitch.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

// The translator marks every text of the DeviceTexts context, so that a test sees which template
// each piece was taken for and that the parts put into it stayed outside the marks; other contexts
// get nothing.
class DeviceTextsTest : public ::testing::Test {
protected:
    void install() { ASSERT_TRUE(QCoreApplication::installTranslator(&translator)); }
    ~DeviceTextsTest() override { QCoreApplication::removeTranslator(&translator); }

    MarkingTranslator translator{QStringLiteral("«"), QStringLiteral("»"), {"DeviceTexts"}};
};

QString marked(const std::string& english) {
    return QStringLiteral("«") + QString::fromStdString(english) + QStringLiteral("»");
}

DiscoveryResult unopenable(std::vector<DiscoveryCandidateFailure> failures) {
    DiscoveryResult found;
    found.unopenable = std::move(failures);
    return found;
}

// A node and a file name with regex metacharacters, spaces, a placeholder and a backreference.
const std::string oddNode = "/tmp/a b/(tty)+[ACM]*$^.?|\\1 %1 %2{2}";
const std::string oddFile = "/tmp/my settings (copy) [2].*+?.xml";

QByteArray settingsFile(const QByteArray& from, const QByteArray& to) {
    QByteArray document = QuorvellaneXMLWriter::documentText(QuorvellaneSettings{});
    EXPECT_TRUE(document.contains(from)) << document.toStdString();
    return document.replace(from, to);
}

std::string loadError(const QByteArray& contents) {
    return QuorvellaneXMLLoader::loadFromBytes(contents).error();
}

struct TextCase {
    const char* name;
    std::function<std::string()> english; // produced by the device layer or the settings file
    std::function<QString(const std::string&)> expected;
};

const std::vector<TextCase>& textCases() {
    static const std::vector<TextCase> cases = {
        {"NoDongleAtAll", [] { return DeviceSession::noDongleText(DiscoveryResult{}); },
         [](const std::string&) {
             return QStringLiteral("«Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged "
                                   "into a USB port.»");
         }},
        // The busy line's shape would also fit everything before it: each line is a piece of its own.
        {"NoDongleWithADeniedAndABusyNode",
         [] {
             return DeviceSession::noDongleText(
                 unopenable({{"/dev/ttyACM1", OpenFailure::permissionDenied}, {oddNode, OpenFailure::busy}}));
         },
         [](const std::string&) {
             return QStringLiteral(
                        "«Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged "
                        "into a USB port.»\n\n«Permission to open /dev/ttyACM1 was denied. Add your "
                        "user to the group that owns it (usually dialout) and log in again.»\n«") +
                    QString::fromStdString(oddNode) +
                    QStringLiteral(" is in use by another program. If it is the dongle, close that program "
                                   "and try again.»");
         }},
        // A line break in a name does not split the piece it belongs to.
        {"NoDongleWithALineBreakInADeniedNode",
         [] {
             return DeviceSession::noDongleText(unopenable(
                 {{"/dev/ttyACM0", OpenFailure::busy}, {"/tmp/odd\nname", OpenFailure::permissionDenied}}));
         },
         [](const std::string&) {
             return QStringLiteral(
                 "«Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.»"
                 "\n\n«/dev/ttyACM0 is in use by another program. If it is the dongle, close that program "
                 "and try again.»\n«Permission to open /tmp/odd\nname was denied. Add your user to the group "
                 "that owns it (usually dialout) and log in again.»");
         }},
        {"NotASerialDevice",
         [] {
             return DeviceSession::noDongleText(unopenable({{oddFile, OpenFailure::notSerialDevice}}));
         },
         [](const std::string&) {
             return QStringLiteral("«") + QString::fromStdString(oddFile) +
                    QStringLiteral(
                        " is not a serial device. Name the dongle's node instead, for example /dev/") +
                    QString::fromStdString(DongleDiscovery::defaultPrefix()) + QStringLiteral("0.»");
         }},
        // Two paragraphs of one text: translated whole.
        {"LostConnection", [] { return std::string(QuorvellaneSwitch::lostConnectionText); },
         [](const std::string& english) { return marked(english); }},
        {"FileNotLoaded", [] { return QuorvellaneXMLLoader::load(oddFile).error(); },
         [](const std::string&) { return QStringLiteral("«Could not load contents of XML file»"); }},
        {"FileNotXml", [] { return loadError("<VibrationSwitch OutputPath="); },
         [](const std::string&) {
             return QStringLiteral("«Could not parse XML file. Possibly invalid syntax.»");
         }},
        {"FileWithoutCutoff", [] { return loadError(settingsFile("Cutoff=", "Cutoffs=")); },
         [](const std::string&) { return QStringLiteral("«Missing cutoff»"); }},
        {"FileWithAnUnknownMode", [] { return loadError(settingsFile("OutputMode=\"", "OutputMode=\"x")); },
         [](const std::string&) { return QStringLiteral("«Invalid output mode»"); }},
        {"FileWithAClarityOutOfRange",
         [] { return loadError(settingsFile("Sensitivity=\"", "Sensitivity=\"9 (.*)+[x]$\\1 %1")); },
         [](const std::string& english) {
             EXPECT_NE(english.find("\"9 (.*)+[x]$\\1 %1"), std::string::npos) << english;
             return marked(english);
         }},
        {"FileWithACutoffOutOfRange",
         [] { return loadError(settingsFile("Cutoff=\"", "Cutoff=\"99 &quot;")); },
         [](const std::string& english) { return marked(english); }},
        // Texts the session leaves (SessionFailureTextsAreTranslated takes some from a real session): a
        // paragraph and its code.
        {"UnrecognizedResponse",
         [] { return std::string("The device sent an unrecognized response.\n\n(Error code: VS/IC)"); },
         [](const std::string&) {
             return QStringLiteral("«The device sent an unrecognized response.»\n\n«(Error code: VS/IC)»");
         }},
        {"ReadTimeout", [] { return std::string("Response timeout (Error code: QCPS/TO)"); },
         [](const std::string&) { return QStringLiteral("«Response timeout (Error code: QCPS/TO)»"); }},
        {"WriteDisconnected",
         [] {
             return std::string(
                 "Disconnection during writing process. Your changes were not saved.\n\nError code: PS/TC2");
         },
         [](const std::string&) {
             return QStringLiteral("«Disconnection during writing process. Your changes were not "
                                   "saved.»\n\n«Error code: PS/TC2»");
         }},
    };
    return cases;
}

// Texts that are none of the known ones, or only partly: back as they are.
const char* const unknownTexts[] = {
    "",
    "Missing cutoff.",
    "missing cutoff",
    "Something new went wrong.\n\n(Error code: CC/NR)",
    "The device sent an unrecognized response.\n\nSomething new went wrong.",
    "The device sent an unrecognized response.\n\n(Error code: cc/nr)",
    "(Error code: )",
    " is in use by another program. If it is the dongle, close that program and try again.",
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.\n\n",
};

} // namespace

TEST_F(DeviceTextsTest, KnownTextsAreTranslatedPieceByPieceWithTheirPartsKept) {
    install();
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const std::string english = c.english();
        EXPECT_EQ(DeviceTexts::shown(english).toStdString(), c.expected(english).toStdString());
    }
}

TEST_F(DeviceTextsTest, WithoutATranslationEveryTextComesBackAsItIs) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const std::string english = c.english();
        EXPECT_EQ(DeviceTexts::shown(english).toStdString(), english);
    }
}

TEST_F(DeviceTextsTest, UnknownTextsComeBackUnchanged) {
    install();
    for (const char* english : unknownTexts) {
        SCOPED_TRACE(english);
        EXPECT_EQ(DeviceTexts::shown(english).toStdString(), english);
    }
    // Many line breaks: taken whole only, and not known whole.
    std::string many = "The device sent an unrecognized response.";
    for (int i = 0; i < 100; ++i)
        many += "\n\n(Error code: CC/NR)";
    EXPECT_EQ(DeviceTexts::shown(many).toStdString(), many);
}

// The texts a session leaves when the device fails while connecting, reading and programming,
// taken from a session that talks to the simulated device.
namespace {

struct SessionCase {
    const char* name;
    std::function<void(FakeQuorvellane&)> arrange;
    bool program; // connect first, then fail while programming
    QString expected;
};

using Type = QuorvellaneMessageType;

const std::vector<SessionCase>& sessionCases() {
    static const std::vector<SessionCase> cases = {
        {"LinkDown", [](FakeQuorvellane& fake) { fake.setLinkDown(true); }, false,
         QStringLiteral("«Please ensure that your Quorvellane is turned on and in configuration mode.»")},
        {"ReadRefused",
         [](FakeQuorvellane& fake) { fake.setFault(Type::MessageTypeHumDuration, FakeFault::ErrorFrame); },
         false, QStringLiteral("«Invalid response from dongle (Error code: QCHD/IV)»")},
        {"WriteRefused",
         [](FakeQuorvellane& fake) { fake.setFault(Type::MessageTypeHumThresholds, FakeFault::ErrorFrame); },
         true, QStringLiteral("«Failed to write instruction to device.»\n\n«Error code: HT/SC»")},
    };
    return cases;
}

bool runAndWait(QuorvellaneSwitch& sw, const std::function<bool()>& operation) {
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    sw.runInBackground([&] {
        ok.store(operation());
        done.store(true);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    return ok.load();
}

} // namespace

TEST_F(DeviceTextsTest, SessionFailureTextsAreTranslated) {
    install();
    for (const SessionCase& c : sessionCases()) {
        SCOPED_TRACE(c.name);
        FakeQuorvellane fake;
        fake.start();
        QuorvellaneSwitch sw;
        sw.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
        if (c.program) {
            ASSERT_TRUE(runAndWait(sw, [&] { return sw.connect(); })) << sw.lastError().value_or("");
        }
        c.arrange(fake);
        EXPECT_FALSE(runAndWait(sw, [&] { return c.program ? sw.commitSettingsToDevice() : sw.connect(); }));
        const std::string english = sw.lastError().value_or("(none)");
        EXPECT_EQ(DeviceTexts::shown(english).toStdString(), c.expected.toStdString());
        sw.disconnect(false);
    }
}
