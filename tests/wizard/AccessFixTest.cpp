// "Fix access…": the set-up command runs through pkexec with each argument as given; its outcome
// decides what the user sees next. pkexec is played by a script that records its arguments.
#include "AccessFixer.h"
#include "TestProcess.h"
#include "WizardTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stand-in for pkexec: writes each argument on a line of `record`, prints `say` on standard
// error and ends with `status`.
QString fakePkexec(const QTemporaryDir& dir, int status, const QString& say = {}) {
    const QString path = dir.filePath(QStringLiteral("pkexec"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                "printf '%s' '%2' >&2\nexit %3\n")
                     .arg(dir.filePath(QStringLiteral("record")), say, QString::number(status))
                     .toUtf8());
    script.close();
    ::chmod(path.toLocal8Bit().constData(), 0755);
    return path;
}

// A stand-in for pkexec that has become root and runs udevadm for a long while: writes its
// process id to `pid`, then sleeps.
QString sleepingPkexec(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("pkexec"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' $$ > '%1.part' && mv '%1.part' '%1'\nexec sleep 30\n")
                     .arg(dir.filePath(QStringLiteral("pid")))
                     .toUtf8());
    script.close();
    ::chmod(path.toLocal8Bit().constData(), 0755);
    return path;
}

// The process id the sleeping stand-in wrote, once it has (0 until then).
pid_t startedPid(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("pid")));
    return file.open(QIODevice::ReadOnly) ? static_cast<pid_t>(file.readAll().toInt()) : 0;
}

// The process is there and has not ended (a zombie has ended and waits to be reaped).
bool runs(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

// Gone entirely: ended and reaped.
bool reaped(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The signals asked for, refused as the kernel refuses them for a child that runs as root.
struct RefusedSignals {
    std::atomic<int> terms{0};
    std::atomic<int> kills{0};
};

AccessFixer::SignalStep refusing(const std::shared_ptr<RefusedSignals>& seen) {
    return [seen](pid_t, int signal) {
        if (signal == SIGTERM)
            ++seen->terms;
        else if (signal == SIGKILL)
            ++seen->kills;
        errno = EPERM;
        return -1;
    };
}

QStringList recorded(const QTemporaryDir& dir) {
    QFile record(dir.filePath(QStringLiteral("record")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each exit status of pkexec, and no pkexec at all, gives its own result; the node's name reaches
// the command as one argument, however it is spelled.
TEST(AccessFixer, TheResultFollowsPkexecAndTheArgumentsPassWhole) {
    struct Case {
        int status;
        AccessFixer::Result result;
    };
    const QString node = QStringLiteral("/dev/tty ACM0;touch x");
    for (const Case& row :
         {Case{0, AccessFixer::Result::fixed}, Case{126, AccessFixer::Result::needsTerminal},
          Case{127, AccessFixer::Result::needsTerminal}, Case{1, AccessFixer::Result::failed}}) {
        SCOPED_TRACE(row.status);
        QTemporaryDir dir;
        AccessFixer fixer;
        fixer.setPrograms(fakePkexec(dir, row.status, QStringLiteral("said on stderr")),
                          QStringLiteral("/opt/qv/quorvellane-cli"));
        QSignalSpy done(&fixer, &AccessFixer::finished);
        fixer.fix(node);
        EXPECT_TRUE(fixer.isRunning());
        ASSERT_TRUE(done.wait(5000));
        EXPECT_FALSE(fixer.isRunning());
        EXPECT_EQ(done.at(0).at(0).value<AccessFixer::Result>(), row.result);
        EXPECT_TRUE(done.at(0).at(1).toString().contains(QStringLiteral("said on stderr")));
        EXPECT_EQ(recorded(dir),
                  (QStringList{QStringLiteral("/opt/qv/quorvellane-cli"), QStringLiteral("setup-access"),
                               QStringLiteral("--port"), node}));
    }
    AccessFixer none;
    none.setPrograms({}, QStringLiteral("/usr/bin/quorvellane-cli"));
    none.setSudo(QStringLiteral("/usr/bin/sudo"));
    EXPECT_FALSE(none.canAskForPassword());
    QSignalSpy done(&none, &AccessFixer::finished);
    none.fix(node);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(done.at(0).at(0).value<AccessFixer::Result>(), AccessFixer::Result::needsTerminal);
    EXPECT_EQ(none.terminalCommand(QStringLiteral("/dev/ttyACM0")),
              QStringLiteral("sudo quorvellane-cli setup-access --port /dev/ttyACM0"));
}

// After a successful set-up the wizard connects by itself; when the password could not be asked
// for, the alert gives the command to type, with the node in it.
TEST_F(WizardTest, FixAccessConnectsAfterSuccessOrShowsTheCommand) {
    QTemporaryDir scripts;
    QTemporaryDir empty;
    ASSERT_TRUE(WizardDriver::answer(failTheFirstConnect(empty), QStringLiteral("OK")));
    // The dongle is where the next attempt looks; the wizard's watch stays on the empty folder.
    q().setDiscoveryDirectory(device->directory(), FakeQuorvellane::defaultPrefix());

    c().connection().accessFixer().setPrograms(fakePkexec(scripts, 126),
                                               QStringLiteral("/usr/bin/quorvellane-cli"));
    c().connection().accessFixer().setSudo(QStringLiteral("/usr/bin/sudo"));
    c().connection().fixAccess(QString::fromStdString(device->linkPath()));
    QMessageBox* terminal = WizardDriver::waitForAlert(c(), QStringLiteral("Fix Access in a Terminal"));
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(
        terminal->informativeText().contains(QStringLiteral("sudo quorvellane-cli setup-access --port %1")
                                                 .arg(QString::fromStdString(device->linkPath()))));
    WizardDriver::answer(terminal, QStringLiteral("OK"));
    EXPECT_NE(q().connectionState(), ConnectionStatus::connected);

    c().connection().accessFixer().setPrograms(fakePkexec(scripts, 0),
                                               QStringLiteral("/usr/bin/quorvellane-cli"));
    c().connection().fixAccess(QString::fromStdString(device->linkPath()));
    ASSERT_TRUE(waitUntilConnected());
    EXPECT_EQ(WizardDriver::alert(c()), nullptr);
}

// The fixer goes (the window closes) while the command runs as root: it is asked to end, refuses,
// and the fixer goes at once all the same; the command is reaped once it ends.
TEST(AccessFixer, GoingAwayNeverWaitsForACommandThatCannotBeStopped) {
    QTemporaryDir dir;
    const auto seen = std::make_shared<RefusedSignals>();
    auto fixer = std::make_unique<AccessFixer>();
    fixer->setPrograms(sleepingPkexec(dir), QStringLiteral("/usr/bin/quorvellane-cli"));
    fixer->setSignalStep(refusing(seen));
    fixer->fix(QStringLiteral("/dev/ttyACM0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return startedPid(dir) > 0; }, 10000));
    const pid_t pid = startedPid(dir);

    fixer.reset();
    EXPECT_EQ(seen->terms.load(), 1);
    EXPECT_TRUE(runs(pid)) << "the fixer waited for the command to end";
    // Later the reaper tries harder, and is refused too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen->kills.load() == 1; }, 20000));
    EXPECT_TRUE(runs(pid));

    // The command ends by itself (here: the test ends it): nothing of it is left behind.
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid); }, 10000)) << "left as a zombie";
}

// Closing the wizard while "Fix access…" runs: the program ends at once, the command lives on.
TEST_F(WizardTest, ClosingWhileTheAccessSetUpRunsDoesNotWaitForIt) {
    QTemporaryDir scripts;
    QTemporaryDir empty;
    ASSERT_TRUE(WizardDriver::answer(failTheFirstConnect(empty), QStringLiteral("OK")));
    const auto seen = std::make_shared<RefusedSignals>();
    c().connection().accessFixer().setPrograms(sleepingPkexec(scripts),
                                               QStringLiteral("/usr/bin/quorvellane-cli"));
    c().connection().accessFixer().setSignalStep(refusing(seen));
    c().connection().fixAccess(QString::fromStdString(device->linkPath()));
    ASSERT_TRUE(WizardDriver::waitFor([&] { return startedPid(scripts) > 0; }));
    const pid_t pid = startedPid(scripts);

    shutDown();
    delegate.reset();
    EXPECT_GE(seen->terms.load(), 1);
    EXPECT_TRUE(runs(pid)) << "closing waited for the command to end";
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid); }, 10000)) << "left as a zombie";
}

// The command to type means what it says however the node and the program's folder are spelled:
// pasted into a shell (sudo and su played by functions that run their command as given), it runs
// the program at that path with the node as one argument, and nothing else.
TEST(AccessFixer, TheTerminalCommandIsQuotedForTheShell) {
    struct Case {
        const char* folder;
        const char* node;
    };
    const Case cases[] = {
        {"plain", "/dev/ttyACM0"},
        {"with space", "/dev/tty ACM0"},
        {"semicolon;touch made", "/dev/ttyACM0;touch made"},
        {"dollar $(touch made)", "/dev/$(touch made)`touch made`"},
        {"quote 'it''s'", "/dev/it's \"here\" *"},
    };
    for (const Case& row : cases) {
        for (const bool sudo : {true, false}) {
            SCOPED_TRACE(std::string(row.folder) + (sudo ? ", sudo" : ", su"));
            QTemporaryDir dir;
            QDir(dir.path()).mkpath(QString::fromUtf8(row.folder));
            const QString cli = dir.filePath(QString::fromUtf8(row.folder) + QStringLiteral("/quorvellane-cli"));
            QFile program(cli);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                              .arg(dir.filePath(QStringLiteral("record")))
                              .toUtf8());
            program.close();
            ::chmod(cli.toLocal8Bit().constData(), 0755);

            AccessFixer fixer;
            fixer.setPrograms({}, cli);
            fixer.setSudo(sudo ? QStringLiteral("/usr/bin/sudo") : QString());
            const QString node = QString::fromUtf8(row.node);
            const QString command = fixer.terminalCommand(node);
            EXPECT_TRUE(command.startsWith(sudo ? QStringLiteral("sudo ") : QStringLiteral("su -c '")))
                << command.toStdString();
            const QString shell = QStringLiteral("cd '%1' && sudo() { \"$@\"; }; su() { [ \"$1\" = -c ] && sh -c \"$2\"; }; ")
                                      .arg(dir.path()) +
                                  command;
            const ProcessResult run = TestProcess::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shell});
            EXPECT_TRUE(run.finished && run.exitCode == 0) << run.errText() << command.toStdString();
            EXPECT_EQ(recorded(dir), (QStringList{QStringLiteral("setup-access"), QStringLiteral("--port"), node}))
                << command.toStdString();
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("made")))) << command.toStdString();
        }
    }
}

// A text with a command on a line of its own, as rich text: copied it is the text again, and the
// command's line, and only that, is laid out without breaks.
TEST(AccessFixAlert, TheCommandsLineNeverBreaksAndTheTextCopiesAsItIs) {
    const QString command = QStringLiteral("sudo '/opt/my tools/quorvellane-cli' setup-access --port '/dev/a<b>&c'");
    const QStringList texts = {
        QStringLiteral("Open a terminal, type this:\n\n%1\n\nThen press \"Try again\".").arg(command),
        QStringLiteral("Failed <for> a & reason.\n\nYou can also run it in a terminal:\n%1").arg(command),
        QStringLiteral("%1\nfirst, then twice:\n%1").arg(command),
        QStringLiteral("Two blank lines around it, a long line after:\n\n\n%1\n\n\nand more words after it here").arg(command),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTextDocument document;
        document.setHtml(AlertQueue::withUnbrokenCommand(text, {command}));
        EXPECT_EQ(document.toPlainText().toStdString(), text.toStdString());
        document.setTextWidth(60); // far narrower than any of the lines
        document.documentLayout()->documentSize();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            SCOPED_TRACE(block.text().toStdString());
            if (block.text() == command) {
                EXPECT_EQ(block.layout()->lineCount(), 1);
            } else if (block.text().size() > 20) {
                EXPECT_GT(block.layout()->lineCount(), 1) << "the text around the command wraps as usual";
            }
        }
    }
}

// A command too wide for any alert is folded at the spaces between its words into lines that each
// fit, continued with a backslash: pasted into a shell it runs the very same words.
TEST(AccessFixAlert, ACommandTooWideIsFoldedIntoTheSameCommand) {
    const QStringList commands = {
        QStringLiteral("sudo '/home/anna/My Tools/build/cli/quorvellane-cli' setup-access --port "
                       "/dev/serial/by-id/usb-Quorvellane_Quorvellane_Dongle_QV-7-if00"),
        // Quoted as AccessFixer quotes: in single quotes, a quote in a word as '\''.
        QStringLiteral("su -c 'quorvellane-cli setup-access --port '\\''/dev/it'\\''\\'\\'''\\''s a b'\\''' "
                       "plain c\\ d 'e f g h' tail"),
    };
    const QFontMetrics metrics{QFont()};
    const int room = metrics.horizontalAdvance(QStringLiteral("setup-access --port /dev/serial \\"));
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const QString folded = AlertQueue::foldedCommand(command, metrics, room);
        const QStringList lines = folded.split(QLatin1Char('\n'));
        EXPECT_GT(lines.size(), 2);
        for (const QString& line : lines) {
            // Only a line of one word (which no break may split) is wider.
            if (line.trimmed().contains(QLatin1Char(' ')) && !line.trimmed().startsWith(QLatin1Char('\''))) {
                EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
            }
        }
        const auto words = [](const QString& shellCommand) {
            const ProcessResult run = TestProcess::run(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("words() { for a in \"$@\"; do printf '[%s]' \"$a\"; done; }; "
                                                      "words ") + shellCommand});
            EXPECT_TRUE(run.finished && run.exitCode == 0) << run.errText();
            return run.outText();
        };
        EXPECT_EQ(words(folded), words(command)) << folded.toStdString();
    }
}

// The alert that gives the command: its text is selected and copied with the keyboard alone, and
// the text cannot be laid out narrower than the command's line.
TEST_F(WizardTest, TheCommandInTheAccessAlertIsCopiedByKeyboardWhole) {
    QTemporaryDir scripts;
    QTemporaryDir empty;
    ASSERT_TRUE(WizardDriver::answer(failTheFirstConnect(empty), QStringLiteral("OK")));
    AccessFixer& fixer = c().connection().accessFixer();
    fixer.setPrograms(fakePkexec(scripts, 126), QStringLiteral("/opt/my tools/quorvellane-cli"));
    fixer.setSudo({});
    const QString node = QStringLiteral("/dev/tty-ACM0 $(x)");
    c().connection().fixAccess(node);
    QMessageBox* box = WizardDriver::waitForAlert(c(), QStringLiteral("Fix Access in a Terminal"));
    ASSERT_NE(box, nullptr);
    const QString command = fixer.terminalCommand(node);
    EXPECT_TRUE(c().messageAlert().alertMessage().contains(QStringLiteral("\n") + command + QStringLiteral("\n")));

    auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    EXPECT_TRUE(text->focusPolicy() & Qt::TabFocus) << "Tab does not reach the text";
    EXPECT_GE(text->minimumSizeHint().width(), text->fontMetrics().horizontalAdvance(command))
        << "the command's line may break";

    QApplication::clipboard()->clear();
    text->setFocus(Qt::TabFocusReason);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c().messageAlert().alertMessage().toStdString());
    WizardDriver::answer(box, QStringLiteral("OK"));
}
