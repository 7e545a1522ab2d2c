/*
 * Gives the settings loader documents and files that are costly to expand, too large, blocking or
 * wrongly encoded, and checks that they are turned down with an exact message and default
 * settings. The document texts go in through loadFromBytes, which reports the plain error line.
 * Files in a temporary directory go in through load, which adds the path and the reason.
 * Neighbouring inputs that must still load, such as a file of exactly the size limit, show that
 * the refusals are not too broad. LogCapture shows whether the parser had reached an element.
 */
#include "LogCapture.h"
#include "QuorvellaneXMLLoader.h"
#include "SettingsFileTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace SettingsFileTestSupport;

namespace {

constexpr const char* parseError = "Could not parse XML file. Possibly invalid syntax.";
constexpr const char* loadError = "Could not load contents of XML file";

// Comparing with default settings catches a loader that has stored some attributes before it
// fails.
void expectRefused(const QuorvellaneXMLLoadResult& result, const std::string& error) {
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error(), error);
    EXPECT_EQ(result.settings, QuorvellaneSettings{});
}

// Entities nested ten deep, each ten times the one below: expanded, a few hundred bytes become
// gigabytes.
QByteArray billionLaughs() {
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE VibrationSwitch [\n <!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        doc += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            doc += "&lol" + QByteArray::number(i - 1) + ";";
        doc += "\">\n";
    }
    // The reference sits in an attribute value, so reading the element would need the full
    // expansion: 10^9 copies of three bytes, about 3 GB.
    doc += "]>\n" + completeElement(" Volume=\"&lol9;\"") + "\n";
    return doc;
}

TEST(QuorvellaneXMLHostileFile, DocumentTypeDeclarationsAreRefused) {
    const QByteArray documents[] = {
        billionLaughs(),
        "<!DOCTYPE VibrationSwitch>" + completeElement(),
        "<?xml version=\"1.0\"?><!DOCTYPE VibrationSwitch SYSTEM \"file:///etc/passwd\">" + completeElement(),
        // A default from the document type would supply a value that the file does not hold.
        "<!DOCTYPE VibrationSwitch [<!ATTLIST VibrationSwitch Cutoff CDATA \"1.0\">]>" +
            completeElement().replace(" Cutoff=\"2.00\"", ""),
        "<!DOCTYPE VibrationSwitch [<!ENTITY path \"Switch\">]>" +
            completeElement().replace("BTKeyboard", "&path;"),
    };
    for (const QByteArray& doc : documents) {
        // The first 80 bytes are enough to tell the cases apart in a failure message.
        SCOPED_TRACE(doc.left(80).toStdString());
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        expectRefused(QuorvellaneXMLLoader::loadFromBytes(doc), parseError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The loader logs this line when it meets the settings element, so its absence shows that
        // the refusal comes earlier, at the declaration.
        EXPECT_FALSE(log.containsPrefix("Found element"));
    }
}

TEST(QuorvellaneXMLHostileFile, BillionLaughsFileIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("laughs.xml"), billionLaughs());
    expectRefused(QuorvellaneXMLLoader::load(dir.filePath("laughs.xml")),
                  std::string(parseError) + "\n" + dir.filePath("laughs.xml").toStdString() +
                      ", line 13, column 2: A settings file has no document type declaration.");
}

// A well-formed settings document of exactly the given size, padded with a comment.
QByteArray paddedDocument(qsizetype size) {
    // The padding is a run of 'x' because XML forbids two hyphens in a row inside a comment. The
    // size must be at least that of head and tail together, or the count turns negative.
    const QByteArray head = completeElement() + "<!--";
    const QByteArray tail = "-->";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

TEST(QuorvellaneXMLHostileFile, FilesLargerThanOneMebibyteAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 limit = QuorvellaneXMLLoader::maxFileSize;
    // Pins the constant, since the expected message below spells the limit out as 1 MiB.
    ASSERT_EQ(limit, 1024 * 1024);

    // The limit is inclusive: 1048576 bytes load, 1048577 do not.
    writeBytes(dir.filePath("limit.xml"), paddedDocument(limit));
    const QuorvellaneXMLLoadResult atLimit = QuorvellaneXMLLoader::load(dir.filePath("limit.xml"));
    EXPECT_TRUE(atLimit.ok) << atLimit.error();

    for (qsizetype size : {limit + 1, 2 * limit}) {
        SCOPED_TRACE(size);
        writeBytes(dir.filePath("big.xml"), paddedDocument(size));
        // The same bytes parse when given directly, so the refusal below can only come from the
        // size of the file.
        ASSERT_TRUE(QuorvellaneXMLLoader::loadFromBytes(paddedDocument(size)).ok)
            << "the document itself is fine";
        // Starts after the direct parse above, whose own log line would otherwise be captured.
        LogCapture log;
        expectRefused(QuorvellaneXMLLoader::load(dir.filePath("big.xml")),
                      std::string(loadError) + "\n" + dir.filePath("big.xml").toStdString() +
                          ": Larger than 1 MiB, too large for a settings file.");
        EXPECT_TRUE(log.lines().empty()) << "refused before parsing";
    }
}

TEST(QuorvellaneXMLHostileFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.xml"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    writeBytes(dir.filePath("good.xml"), completeElement());
    // Links are judged by their target: the one to the regular file loads, the one to the FIFO is
    // refused.
    ASSERT_TRUE(QFile::link(dir.filePath("good.xml"), dir.filePath("link-to-good.xml")));
    ASSERT_TRUE(QFile::link(dir.filePath("pipe.xml"), dir.filePath("link-to-pipe.xml")));

    // A FIFO without a writer would block a plain open or read for ever; a device node never
    // ends. Both are refused at once.
    for (const QString& path : {dir.filePath("pipe.xml"), dir.filePath("link-to-pipe.xml"),
                                QString("/dev/zero"), QString("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const auto start = std::chrono::steady_clock::now();
        expectRefused(QuorvellaneXMLLoader::load(path),
                      std::string(loadError) + "\n" + path.toStdString() + ": Not a regular file.");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(QuorvellaneXMLLoader::load(dir.filePath("link-to-good.xml")).ok);
}

TEST(QuorvellaneXMLHostileFile, InvalidUtf8FailsToParse) {
    // The order counts: entries 0 and 5 are written to files further down.
    const QByteArray documents[] = {
        QByteArray(completeElement()).replace("F5", "F\xFF"),
        QByteArray(completeElement()).replace("Tab", "\xC3\x28"),
        QByteArray(completeElement()).replace("~2", "\xC0\xAF"),             // overlong '/'
        QByteArray(completeElement()).replace("BTKeyboard", "\xED\xA0\x80"), // a lone surrogate
        completeElement() + "<!-- \xF8\x88\x80\x80\x80 -->",
        completeElement() + "\xE2\x82", // cut short at the end
    };
    for (const QByteArray& doc : documents) {
        // Shown as hex because the bytes are not valid text.
        SCOPED_TRACE(doc.toHex().toStdString());
        expectRefused(QuorvellaneXMLLoader::loadFromBytes(doc), parseError);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("latin.xml"), documents[0]);
    const QuorvellaneXMLLoadResult latin = QuorvellaneXMLLoader::load(dir.filePath("latin.xml"));
    // rfind from position 0 is a test for a prefix. The place and wording that the parser adds
    // after the path are left open.
    EXPECT_EQ(
        latin.error().rfind(std::string(parseError) + "\n" + dir.filePath("latin.xml").toStdString(), 0), 0u)
        << latin.error();
    // Bytes cut off at the very end are found by the check of the whole text.
    writeBytes(dir.filePath("cut.xml"), documents[5]);
    expectRefused(QuorvellaneXMLLoader::load(dir.filePath("cut.xml")),
                  std::string(parseError) + "\n" + dir.filePath("cut.xml").toStdString() +
                      ": Not valid UTF-8 text.");
}

TEST(QuorvellaneXMLHostileFile, ReadContentsReturnsTheWholeFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes;
    // 7 and 256 have no common factor, so the bytes run through all 256 values, zero and line
    // breaks included. The first byte is zero, which would end a C string at once, and 70000 bytes
    // exceed a 64 KiB buffer.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>(i * 7);
    writeBytes(dir.filePath("binary"), bytes);
    const auto contents = QuorvellaneXMLLoader::readContents(dir.filePath("binary"));
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(*contents, bytes);
    writeBytes(dir.filePath("empty"), "");
    // An empty file gives an empty array, not an empty optional, which would compare unequal here.
    EXPECT_EQ(QuorvellaneXMLLoader::readContents(dir.filePath("empty")), QByteArray());
}

} // namespace
