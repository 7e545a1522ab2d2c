/*
 * Checks what a person gets on installing the programs: the desktop entry, the metainfo, the
 * postrm script, a staged install, the manual pages and, where QV_PACKAGE_TEST is defined, the
 * Debian package. Helpers run outside tools or reduce files to plain values; the tests compare
 * these with each other and with the QV_ macros the build defines. Tests that write do so in
 * temporary directories of their own and pass no state on. The programs must be built first,
 * because the install, package and --version checks use what lies in QV_BUILD_DIR.
 */
#include "CliArgumentParser.h"
#include "SetupAccess.h"
#include "TestProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// QStringLiteral takes a literal, so the build must define QV_APP_ID as a quoted string, as it
// must the other macros used this way. File names, icon and metainfo id are compared with this one
// value.
const QString appId = QStringLiteral(QV_APP_ID);

// Runs a program and collects its status with standard output and standard error together.
ProcessResult runTool(const QString& program, const QStringList& arguments) {
    TestProcess process(program);
    // With both streams in out, a check that compares the whole output, such as the one of
    // --version, also fails on a stray message on standard error.
    process.setErrorIntoOutput(true);
    // A program that does not start gives a default ProcessResult and no test failure here;
    // noticing it is left to the caller's checks.
    if (!process.start(arguments))
        return {};
    return process.finish();
}

// The tools come with the packages desktop-file-utils and appstream (scripts/bootstrap).
QString tool(const char* name) {
    // Searches PATH and gives an empty string if nothing is found. The failure is recorded here,
    // so callers that test for an empty path can return quietly without reporting it twice.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing; run scripts/bootstrap";
    return path;
}

// ASSERT in a helper leaves the helper and not the test that called it, so the test goes on with
// its next step after a failed run.
void expectDesktopFileValid(const QString& file) {
    const QString validator = tool("desktop-file-validate");
    if (validator.isEmpty())
        return;
    const ProcessResult run = runTool(validator, {file});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Warnings and hints come with status 0; a clean file gives none.
    EXPECT_EQ(run.out.toStdString(), "");
}

void expectMetainfoValid(const QString& file) {
    const QString validator = tool("appstreamcli");
    if (validator.isEmpty())
        return;
    // --no-net keeps the result independent of a network connection, so links in the file are not
    // followed. --pedantic makes the tool print its mildest remarks, which the last check needs in
    // order to find them.
    const ProcessResult run = runTool(validator, {"validate", "--no-net", "--pedantic", file});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Asks for the success message as well as status 0, so a run that ended well without
    // validating would not pass.
    EXPECT_TRUE(run.out.contains("Validation was successful")) << run.out.toStdString();
    // Not even a pedantic remark.
    EXPECT_FALSE(run.out.contains("pedantic:")) << run.out.toStdString();
}

// A file that cannot be opened gives an empty array, the same as an empty file. Where the
// difference matters the caller checks first that the file exists, as the staged install test does
// for the desktop file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The value of a key in a group of the desktop entry, by default the [Desktop Entry] group.
QString desktopValue(const QByteArray& contents, const QByteArray& key,
                     const QByteArray& group = "Desktop Entry") {
    // Set at each group header, so a key counts from its own group's header up to the next one.
    // This matters because Name and Exec occur in the main group and again in each action's group.
    bool inGroup = false;
    // For "Exec" in "Desktop Action switch", lines are passed over until "[Desktop Action
    // switch]"; the first line after it that starts with "Exec=" gives what follows the equals
    // sign. Because the "=" is part of the match, "Name" does not pick up "Name[de]=", and the
    // German name is asked for with the key "Name[de]".
    for (const QByteArray& line : contents.split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[" + group + "]";
        else if (inGroup && line.startsWith(key + "="))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    // A missing group or key gives a null string, so a comparison with an expected text fails in
    // the calling test.
    return {};
}

// The parts of the metainfo that must agree with the desktop entry. binaries keeps the order of
// the file, and the test compares that order too.
struct Metainfo {
    QString id;
    QString launchable;
    QStringList binaries;
};

Metainfo readMetainfo(const QString& path) {
    Metainfo info;
    QXmlStreamReader xml(readAll(path));
    while (!xml.atEnd()) {
        // readElementText reads on to the element's end tag, so the loop carries on after it.
        // Elements are matched by name at whatever depth they stand; a later id or launchable
        // replaces an earlier one, while binaries are collected.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            info.id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            info.launchable = xml.readElementText();
        else if (xml.name() == QLatin1String("binary"))
            info.binaries << xml.readElementText();
    }
    // atEnd is also true after a parse error, so the loop stops at broken XML with what it has
    // read so far. This check reports that, and also a file that could not be read, since an empty
    // document is an error.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return info;
}

// Width and height from a PNG's IHDR chunk; 0 x 0 for anything that is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 for the
    // type "IHDR" at offset 12, then the width at 16 and the height at 20. The size is tested
    // first, so be32 does not read past the end.
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return {0, 0};
    auto be32 = [&](int at) {
        uint32_t value = 0;
        // PNG numbers are big-endian: the bytes 00 00 01 00 give 256. The cast to uint8_t matters
        // where char is signed, because a byte from 0x80 up would otherwise be extended with one
        // bits and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<uint8_t>(png[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

TEST(Packaging, DesktopEntryValidates) {
    expectDesktopFileValid(QStringLiteral(QV_DESKTOP_FILE));
}

TEST(Packaging, MetainfoValidates) {
    expectMetainfoValid(QStringLiteral(QV_METAINFO_FILE));
}

TEST(Packaging, DesktopEntryAndMetainfoNameTheSameProgram) {
    const QByteArray desktop = readAll(QStringLiteral(QV_DESKTOP_FILE));
    const Metainfo info = readMetainfo(QStringLiteral(QV_METAINFO_FILE));
    EXPECT_EQ(info.id, appId);
    // A launchable names the desktop file by its file name, suffix included. So the id, the
    // launchable, the file's name and the icon have to be renamed together.
    EXPECT_EQ(info.launchable, appId + ".desktop");
    EXPECT_EQ(QFileInfo(QStringLiteral(QV_DESKTOP_FILE)).fileName(), appId + ".desktop");
    EXPECT_EQ(desktopValue(desktop, "Icon"), appId);
    EXPECT_EQ(desktopValue(desktop, "Exec"), "quorvellane-wizard");
    // The parentheses keep the preprocessor from splitting the braced list at its comma into two
    // macro arguments.
    EXPECT_EQ(info.binaries, (QStringList{"quorvellane-wizard", "quorvellane-cli"}));
}

// The desktop's menu offers a start scanned for one switch, for a person who cannot use a
// keyboard or a mouse, and one driven by hums, for a person who has no switch but the Quorvellane.
TEST(Packaging, TheDesktopEntryOffersToSetUpWithASwitch) {
    const QByteArray desktop = readAll(QStringLiteral(QV_DESKTOP_FILE));
    // The whole list is compared, order and closing semicolon included, so a new action means
    // changing this line. Each entry needs a group "Desktop Action" of the same name, which the
    // lines below read.
    EXPECT_EQ(desktopValue(desktop, "Actions"), "switch;hum;");
    EXPECT_EQ(desktopValue(desktop, "Name", "Desktop Action switch"), "Set up with a switch");
    EXPECT_EQ(desktopValue(desktop, "Name[de]", "Desktop Action switch"), "Mit einem Schalter einrichten");
    EXPECT_EQ(desktopValue(desktop, "Exec", "Desktop Action switch"),
              "quorvellane-wizard --switch-access one");
}

TEST(Packaging, TheDesktopEntryOffersToSetUpByHumming) {
    const QByteArray desktop = readAll(QStringLiteral(QV_DESKTOP_FILE));
    const QString actions = desktopValue(desktop, "Actions");
    // Looks for the entry and not the whole list: "switch;hum;" splits into "switch", "hum" and an
    // empty string, so this test holds even if actions are added or reordered.
    EXPECT_TRUE(actions.split(QLatin1Char(';')).contains(QStringLiteral("hum"))) << actions.toStdString();
    EXPECT_EQ(desktopValue(desktop, "Name", "Desktop Action hum"), "Set up by humming");
    EXPECT_EQ(desktopValue(desktop, "Name[de]", "Desktop Action hum"), "Durch Summen einrichten");
    EXPECT_EQ(desktopValue(desktop, "Exec", "Desktop Action hum"), "quorvellane-wizard --hum-access one");
}

// The software centre shows the release the programs print with --version, of the same date as the
// manual pages and the changelog.
TEST(Packaging, TheMetainfosReleaseIsTheProgramsVersion) {
    const QString metainfo = QString::fromUtf8(readAll(QStringLiteral(QV_METAINFO_FILE)));
    // Works on the raw text and takes the first match, so the current release must be the first
    // one in the file, with version before date and one space between them.
    const QRegularExpressionMatch release =
        QRegularExpression(QStringLiteral("<release version=\"([^\"]*)\" date=\"([^\"]*)\"")).match(metainfo);
    ASSERT_TRUE(release.hasMatch()) << metainfo.toStdString();
    EXPECT_EQ(release.captured(1), QStringLiteral(QV_VERSION));
    EXPECT_EQ(release.captured(2), QStringLiteral(QV_RELEASE_DATE));
    // Runs the program from the build directory, so a stale build shows up here as a wrong
    // version.
    const ProcessResult cli = runTool(QStringLiteral(QV_BUILD_DIR) + "/cli/quorvellane-cli", {"--version"});
    EXPECT_EQ(cli.out.toStdString(), "quorvellane-cli " + release.captured(1).toStdString() + "\n");
}

// The package's postrm, run as dpkg runs it on a system in a folder of its own (DPKG_ROOT): on
// purge only a rule file that setup-access wrote is removed.
TEST(Packaging, PurgingRemovesOnlyTheRuleFileThatSetupAccessWrote) {
    const QString postrm = QStringLiteral(QV_SOURCE_DIR) + "/packaging/postrm";
    // The run below goes through /bin/sh and would work without the executable bit, but dpkg
    // starts a maintainer script directly and needs it.
    ASSERT_TRUE(QFileInfo(postrm).isExecutable()) << postrm.toStdString();
    // The text comes from the same function that makes the rule, so a change of its wording that
    // postrm does not recognise fails the first case.
    const std::string ours = setup_access::ruleText(0x2341, 0x8036);
    // One run of postrm: the argument dpkg would pass, what lies at the rule's path before, and
    // whether that should be gone afterwards.
    struct Case {
        const char* what;
        const char* action;
        std::string content; // empty: a symbolic link to a file of ours
        bool removed;
    };
    // Each of the last three cases changes one thing against the first: the action, one added line
    // at the top, or a link in place of the file. A failure therefore points at the condition that
    // broke.
    const Case cases[] = {
        {"ours, purged", "purge", ours, true},
        {"ours, only removed", "remove", ours, false},
        {"the administrator's", "purge", "# my rule\n" + ours, false},
        {"a link to a file of ours", "purge", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString rules = root.filePath("etc/udev/rules.d");
        ASSERT_TRUE(QDir().mkpath(rules));
        const QString rule = rules + "/" + setup_access::ruleFileName;
        if (c.content.empty()) {
            // The target holds the genuine text, so a script that read through the link would take
            // it for setup-access's own file. It lies outside the rules directory, at the root of
            // the temporary tree.
            QFile target(root.filePath("elsewhere.rules"));
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(QByteArray::fromStdString(ours));
            // Closing writes out what QFile still buffers before the script runs. In the other
            // branch the file's destructor does this at the end of the block.
            target.close();
            ASSERT_TRUE(QFile::link(target.fileName(), rule));
        } else {
            QFile file(rule);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(c.content));
        }
        // env sets DPKG_ROOT for this one process and leaves the test's own environment alone. The
        // action reaches the script as its first argument.
        const ProcessResult run = runTool(QStringLiteral("/usr/bin/env"),
                                          {"DPKG_ROOT=" + root.path(), "/bin/sh", postrm, c.action});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        // exists() follows a link and is false for a dangling one, so isSymLink() is asked too. If
        // the script deleted the link's target but left the link, exists() would be false and the
        // link would still count as not removed.
        EXPECT_EQ(!QFileInfo(rule).exists() && !QFileInfo(rule).isSymLink(), c.removed);
    }
}

TEST(Packaging, StagedInstallHoldsTheProgramsAndTheDesktopFiles) {
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    // Installing copies what is already built. --prefix replaces the configured prefix, so the
    // files land in the temporary directory and no root rights are needed.
    const ProcessResult install =
        runTool(QStringLiteral(QV_CMAKE_COMMAND),
                {"--install", QStringLiteral(QV_BUILD_DIR), "--prefix", stage.path()});
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString();

    const QDir root(stage.path());
    // filePath returns an absolute path unchanged, so the install directories must be relative to
    // the prefix; otherwise the checks would look at the running system instead of the stage.
    const QString bin = root.filePath(QStringLiteral(QV_INSTALL_BINDIR));
    const QString data = root.filePath(QStringLiteral(QV_INSTALL_DATADIR));

    QStringList programs{"quorvellane-cli"};
    // Used as an ordinary condition, so the build must define QV_HAVE_WIZARD as 0 or 1 in both
    // cases; leaving it undefined would not compile.
    if (QV_HAVE_WIZARD)
        programs << "quorvellane-wizard";
    for (const QString& program : programs) {
        const QFileInfo installed(bin + "/" + program);
        EXPECT_TRUE(installed.isFile()) << installed.filePath().toStdString();
        EXPECT_TRUE(installed.isExecutable()) << installed.filePath().toStdString();
    }

    const QString desktop = data + "/applications/" + appId + ".desktop";
    const QString metainfo = data + "/metainfo/" + appId + ".metainfo.xml";
    const QString icon = data + "/icons/hicolor/256x256/apps/" + appId + ".png";
    // These three stop the test, because readAll cannot tell a missing file from an empty one.
    ASSERT_TRUE(QFileInfo(desktop).isFile()) << desktop.toStdString();
    ASSERT_TRUE(QFileInfo(metainfo).isFile()) << metainfo.toStdString();
    ASSERT_TRUE(QFileInfo(icon).isFile()) << icon.toStdString();
    EXPECT_EQ(readAll(desktop), readAll(QStringLiteral(QV_DESKTOP_FILE)));
    EXPECT_EQ(readAll(metainfo), readAll(QStringLiteral(QV_METAINFO_FILE)));
    // The picture has to match the 256x256 directory it is installed in. The added parentheses
    // protect the comma in the template arguments from the macro.
    EXPECT_EQ(pngSize(readAll(icon)), (std::pair<uint32_t, uint32_t>{256, 256}));
    expectDesktopFileValid(desktop);
    expectMetainfoValid(metainfo);

    // The manual pages, compressed as Debian keeps them, and the licence.
    for (const char* page : {"quorvellane-cli.1.gz", "quorvellane-wizard.1.gz"}) {
        // The wizard's page is expected even in a build without the wizard; unlike the program
        // list above, this one does not depend on QV_HAVE_WIZARD.
        const QString installed = root.filePath(QStringLiteral(QV_INSTALL_MANDIR)) + "/man1/" + page;
        EXPECT_TRUE(QFileInfo(installed).isFile()) << installed.toStdString();
    }
    EXPECT_EQ(readAll(root.filePath(QStringLiteral(QV_DOC_DIR)) + "/copyright"),
              readAll(QStringLiteral(QV_SOURCE_DIR) + "/LICENSE"));

    // The installed command-line program runs from its new home.
    const ProcessResult help = runTool(bin + "/quorvellane-cli", {"--help"});
    ASSERT_TRUE(help.finished);
    // Starting from the stage also shows that the program finds its libraries after the install,
    // not just in the build tree.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quorvellane-cli")) << help.out.toStdString();
}

// A manual page as a person reads it: rendered to plain text without hyphenation, every run of
// white space made one space, so that a phrase is found wherever the lines broke. groff's
// warnings (-ww) go to standard error, which must stay empty.
QString renderedManPage(const char* page) {
    const QString groff = tool("groff");
    if (groff.isEmpty())
        return {};
    // Uses TestProcess directly because runTool would mix the warnings into the page, and they
    // have to be checked apart from it.
    TestProcess process(groff);
    // -rHY=0 turns hyphenation off and -rLL=300n sets long lines. -P-cbou goes to the terminal
    // driver and drops escape sequences and overstriking for bold and underline; with these left
    // in, a phrase in bold would not be found as plain text.
    if (!process.start({"-man", "-Tutf8", "-ww", "-rHY=0", "-rLL=300n", "-P-cbou",
                        QStringLiteral(QV_MAN_DIR) + "/" + page}))
        return {};
    const ProcessResult run = process.finish();
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errText(), "") << page;
    QString text = QString::fromUtf8(run.out);
    // Quotation marks and dashes as typed, whatever glyphs groff chose.
    text.replace(QChar(0x201C), '"').replace(QChar(0x201D), '"').replace(QChar(0x2010), '-');
    // U+2212 is the minus sign and U+2019 the curved apostrophe. Without the replacement a search
    // for "--seconds" would miss an option set with minus signs.
    text.replace(QChar(0x2212), '-').replace(QChar(0x2019), '\'');
    return text.simplified();
}

// The words of the usage text: each command (the first word of a line under "Commands:") and each
// option (every word that starts with a dash under "Options:").
QStringList commandsAndOptions(const QString& usage) {
    QStringList words;
    // The section the current line belongs to. Lines ahead of the first heading stay in "before"
    // and give no words.
    enum { before, commands, options } part = before;
    for (const QString& line : usage.split('\n')) {
        if (line == QLatin1String("Commands:")) {
            part = commands;
            continue;
        }
        if (line == QLatin1String("Options:")) {
            part = options;
            continue;
        }
        // Entries are indented by two or three spaces. Four or more mark the continuation of a
        // description, and a line with less is a heading or plain text.
        if (!line.startsWith(QLatin1String("  ")) || line.startsWith(QLatin1String("    ")))
            continue;
        // Under "Options:" a line "  -h, --help" would give "-h" and "--help", with the comma
        // taken off. Under "Commands:" the first word alone counts, so arguments and descriptions
        // are left out.
        const QStringList lineWords = line.split(' ', Qt::SkipEmptyParts);
        if (part == commands && !lineWords.isEmpty())
            words << lineWords.first();
        else if (part == options)
            for (QString word : lineWords)
                if (word.startsWith('-'))
                    words << word.remove(',');
    }
    return words;
}

TEST(ManualPages, TheCliPageListsEveryCommandOptionExitStatusAndTheTroubleshooting) {
    const QString page = renderedManPage("quorvellane-cli.1");
    ASSERT_FALSE(page.isEmpty());
    // Taken straight from the parser's own text, so a command or option added there must be added
    // to the page before this test passes again.
    const QStringList words = commandsAndOptions(QString::fromStdString(CliArgumentParser::usageText()));
    // One known command and one known option show that both sections were found. If the usage text
    // changed its layout and gave no words, the loop below would check nothing.
    EXPECT_TRUE(words.contains("setup-access")) << words.join(' ').toStdString();
    EXPECT_TRUE(words.contains("--version")) << words.join(' ').toStdString();
    // The word must stand at the start or after white space, a bracket or a bar, so "-h" is not
    // found inside "--help". escape() keeps characters of the word from acting as pattern signs.
    for (const QString& word : words)
        EXPECT_TRUE(
            page.contains(QRegularExpression("(^|[\\s\\[|(])" + QRegularExpression::escape(word) + "\\b")))
            << word.toStdString();
    // The argument N does not start with a dash and so is not among the words; the option is
    // looked for here together with it.
    for (const char* option : {"--seconds N", "--dry-run"})
        EXPECT_TRUE(page.contains(QLatin1String(option))) << option;

    // Every exit status, under its own heading.
    const qsizetype exitStatus = page.indexOf(QLatin1String("EXIT STATUS"));
    ASSERT_GE(exitStatus, 0);
    // The part from this heading up to the next one named, so TROUBLESHOOTING has to come after
    // EXIT STATUS in the page.
    const QString statuses =
        page.mid(exitStatus, page.indexOf(QLatin1String("TROUBLESHOOTING")) - exitStatus);
    // The single digits are searched with a space on both sides, so that " 1 " is not found inside
    // 129 or 130.
    for (const char* status : {" 0 ", " 1 ", " 2 ", "129", "130", "143"})
        EXPECT_TRUE(statuses.contains(QLatin1String(status))) << status;

    // Each message the README's troubleshooting explains, in the same words.
    const QString readme = QString::fromUtf8(readAll(QStringLiteral(QV_SOURCE_DIR) + "/README.md"));
    const qsizetype from = readme.indexOf(QLatin1String("\n## Troubleshooting on Linux"));
    ASSERT_GE(from, 0);
    // The search starts at from + 1 to get past the section's own heading. "\n## " with its space
    // does not match a "### " heading, so the subsections stay within the section.
    const QString section = readme.mid(from, readme.indexOf(QLatin1String("\n## "), from + 1) - from);
    QStringList messages;
    for (const QString& line : section.split('\n'))
        if (line.startsWith(QLatin1String("### ")))
            for (const QRegularExpressionMatch& quoted : QRegularExpression("\"([^\"]+)\"").globalMatch(line))
                messages << quoted.captured(1);
    // Guards the loop below: if the README's headings lost their quotation marks, there would be
    // no messages left to compare and it would pass without checking.
    EXPECT_GE(messages.size(), 4);
    for (const QString& message : messages)
        EXPECT_TRUE(page.contains("\"" + message + "\"")) << message.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("sudo quorvellane-cli setup-access")));
    EXPECT_TRUE(page.contains(QLatin1String("sudo usermod -aG dialout")));
    EXPECT_TRUE(page.contains(QLatin1String("/etc/udev/rules.d/70-quorvellane.rules")));
}

TEST(ManualPages, TheWizardPageListsEveryOptionOfItsHelp) {
    if (!QV_HAVE_WIZARD)
        GTEST_SKIP() << "no wizard in this build";
    const QString page = renderedManPage("quorvellane-wizard.1");
    ASSERT_FALSE(page.isEmpty());
    // The options come from running the built wizard, so those that Qt adds to the help are
    // included. The status is not checked, but the search for --help-all fails if no help was
    // printed.
    const ProcessResult help =
        runTool(QStringLiteral(QV_BUILD_DIR) + "/app/quorvellane-wizard", {QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    // Splitting at commas and white space turns "-h, --help" into two words. The filter keeps
    // those with one or two dashes and then a lower-case letter, which drops descriptions and lone
    // dashes.
    const QStringList options = QString::fromUtf8(help.out)
                                    .split(QRegularExpression("[\\s,]+"))
                                    .filter(QRegularExpression("^--?[a-z]"));
    EXPECT_TRUE(options.contains("--help-all")) << options.join(' ').toStdString();
    for (const QString& option : options)
        EXPECT_TRUE(
            page.contains(QRegularExpression("(^|[\\s\\[|(])" + QRegularExpression::escape(option) + "\\b")))
            << option.toStdString();
    // Adjacent literals are joined by the compiler, so QV_VERSION must be a quoted string. The
    // page has to carry the version of this build.
    EXPECT_TRUE(page.contains(QStringLiteral("quorvellane-wizard " QV_VERSION)));
}

#ifdef QV_PACKAGE_TEST

// A field of the package's control file, as dpkg-deb reads it.
QString controlField(const QString& deb, const char* field) {
    // With one field named, dpkg-deb prints its value alone, and trimmed() takes off the closing
    // newline so that it can be compared exactly.
    const ProcessResult run = runTool(tool("dpkg-deb"), {"--field", deb, QLatin1String(field)});
    EXPECT_TRUE(run.finished);
    return QString::fromUtf8(run.out).trimmed();
}

// The Debian package, built by CPack from this build as scripts/package builds it: its name,
// control fields and contents, and what lintian says of it.
TEST(DebianPackage, HoldsTheProgramsAndTheirFilesAndLintianFindsNoError) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // CPack reads the configuration that CMake wrote into the build directory; -B makes it put the
    // package into the temporary directory.
    const ProcessResult cpack =
        runTool(QStringLiteral(QV_CPACK_COMMAND),
                {"--config", QStringLiteral(QV_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.path()});
    ASSERT_TRUE(cpack.finished);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString();

    // Asked of dpkg and not written down, so the test works on whatever architecture it runs on.
    const ProcessResult arch = runTool(tool("dpkg"), {"--print-architecture"});
    const QString architecture = QString::fromUtf8(arch.out).trimmed();
    ASSERT_FALSE(architecture.isEmpty());
    // Debian's naming scheme, name_version_architecture.deb; on a 64-bit PC the last part is
    // "amd64".
    const QString deb =
        out.filePath(QStringLiteral(QV_PACKAGE_NAME "_" QV_VERSION "_") + architecture + ".deb");
    ASSERT_TRUE(QFileInfo(deb).isFile()) << deb.toStdString() << "\n" << cpack.out.toStdString();

    EXPECT_EQ(controlField(deb, "Package"), QStringLiteral(QV_PACKAGE_NAME));
    EXPECT_EQ(controlField(deb, "Version"), QStringLiteral(QV_VERSION));
    EXPECT_EQ(controlField(deb, "Architecture"), architecture);
    // The form "Name <user@host>"; the test asks for the shape and leaves the name open.
    EXPECT_TRUE(controlField(deb, "Maintainer").contains(QRegularExpression(".+ <[^>]+@[^>]+>")));
    EXPECT_FALSE(controlField(deb, "Description").isEmpty());
    // What dpkg-shlibdeps found in the binaries, and the platform plugins it cannot see.
    const QStringList depends = controlField(deb, "Depends").split(QRegularExpression(",\\s*"));
    // An entry is a bare name or a name with a version in parentheses. "( |$)" makes the name end
    // there, so "libc6" matches "libc6 (>= 2.34)" but not "libc6-dev". Exactly one entry must
    // match for each package.
    for (const char* package : {"qt6-qpa-plugins", "libqt6widgets6", "libqt6core6", "libudev1", "libc6"})
        EXPECT_TRUE(depends.filter(QRegularExpression(QStringLiteral("^%1( |$)").arg(QLatin1String(package))))
                        .size() == 1)
            << package << " in " << depends.join(", ").toStdString();

    // What the package works better with: udev for setup-access, Qt's translations for Qt's own
    // strings in the wizard's languages.
    const QStringList recommends = controlField(deb, "Recommends").split(QRegularExpression(",\\s*"));
    // contains compares whole entries, so these two must stand without a version or an
    // alternative.
    EXPECT_TRUE(recommends.contains(QLatin1String("udev"))) << recommends.join(", ").toStdString();
    EXPECT_TRUE(recommends.contains(QLatin1String("qt6-translations-l10n")))
        << recommends.join(", ").toStdString();

    const ProcessResult listing = runTool(tool("dpkg-deb"), {"--contents", deb});
    ASSERT_TRUE(listing.finished);
    QStringList files;
    for (const QString& line : QString::fromUtf8(listing.out).split('\n', Qt::SkipEmptyParts)) {
        // A line reads like tar's long listing: mode, owner/group, size, date, time and path,
        // hence at least six columns. Taking the last one as the path relies on paths without
        // spaces.
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        // The files must belong to root in the package even when an ordinary user builds it, or
        // they would be installed under a foreign owner.
        EXPECT_EQ(columns[1], QLatin1String("root/root")) << line.toStdString();
        // The mode of a directory starts with "d"; directories are left out, so the list below
        // names files alone.
        if (!columns[0].startsWith('d'))
            files << columns.last();
    }
    const QString doc = "./usr/share/doc/" QV_PACKAGE_NAME "/";
    QStringList expected{"./usr/bin/quorvellane-cli",
                         "./usr/share/applications/" + appId + ".desktop",
                         "./usr/share/metainfo/" + appId + ".metainfo.xml",
                         "./usr/share/icons/hicolor/256x256/apps/" + appId + ".png",
                         "./usr/share/man/man1/quorvellane-cli.1.gz",
                         "./usr/share/man/man1/quorvellane-wizard.1.gz",
                         doc + "copyright",
                         doc + "changelog.gz"};
    if (QV_HAVE_WIZARD)
        expected << "./usr/bin/quorvellane-wizard";
    // The order within the archive does not matter, but the lists are compared as a whole, so both
    // are sorted first.
    expected.sort();
    files.sort();
    // Exactly these: the simulator, a developer's tool, stays out.
    EXPECT_EQ(files, expected);

    // The licence as Debian's copyright file.
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    // --extract unpacks the files without installing anything: no maintainer script runs and
    // dpkg's database is not touched.
    const ProcessResult extract = runTool(tool("dpkg-deb"), {"--extract", deb, unpacked.path()});
    ASSERT_EQ(extract.exitCode, 0) << extract.out.toStdString();
    EXPECT_EQ(readAll(unpacked.path() + "/usr/share/doc/" QV_PACKAGE_NAME "/copyright"),
              readAll(QStringLiteral(QV_SOURCE_DIR) + "/LICENSE"));
    // Runs the packaged program itself, whose version must be the one in the package's file name
    // and Version field.
    const ProcessResult cliHelp = runTool(unpacked.path() + "/usr/bin/quorvellane-cli", {"--version"});
    EXPECT_EQ(cliHelp.out.toStdString(), "quorvellane-cli " QV_VERSION "\n");

    // The maintainer script that removes setup-access's rule on purge.
    QTemporaryDir control;
    ASSERT_TRUE(control.isValid());
    const ProcessResult controlFiles = runTool(tool("dpkg-deb"), {"--control", deb, control.path()});
    ASSERT_EQ(controlFiles.exitCode, 0) << controlFiles.out.toStdString();
    // The same script that the purge test runs from the source tree, byte for byte, so what that
    // test shows holds for the package too.
    EXPECT_EQ(readAll(control.filePath("postrm")),
              readAll(QStringLiteral(QV_SOURCE_DIR) + "/packaging/postrm"));
    EXPECT_TRUE(QFileInfo(control.filePath("postrm")).isExecutable());

    const QString lintian = tool("lintian");
    // A missing lintian has already failed the test in tool(); returning here just avoids starting
    // a program with no name.
    if (lintian.isEmpty())
        return;
    // --no-cfg leaves out configuration files, so a developer's own lintian settings do not change
    // the result. --display-info adds the informational tags to the report printed at the end.
    const ProcessResult check = runTool(lintian, {"--no-cfg", "--display-info", deb});
    ASSERT_TRUE(check.finished);
    const QString report = QString::fromUtf8(check.out);
    EXPECT_EQ(check.exitCode, 0) << report.toStdString();
    // Lintian starts each error with "E: ". MultilineOption lets ^ match at the start of each
    // line; without it, an error after the first line would go unnoticed here.
    EXPECT_FALSE(report.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)))
        << report.toStdString();
    // Warnings and remarks are shown, not failed on: they depend on the build type and the compiler.
    std::printf("lintian on %s:\n%s\n", qPrintable(QFileInfo(deb).fileName()), qPrintable(report));
}

#endif

} // namespace
