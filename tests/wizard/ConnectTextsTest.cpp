// The texts of the connect page, the notices and the alerts go through the translator whole: a
// translator that marks every text of these classes shows each of them as one marked text (no
// English fragment glued on beside it), and without the mark the text is the English one.
#include "AccessFixer.h"
#include "AlertQueue.h"
#include "ConnectPanelView.h"
#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DialogFileChooser.h"
#include "FakeFileChooser.h"
#include "MarkingTranslator.h"
#include "MessageAlert.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Each mark has to stay a single QChar, because expectOneWholeText cuts off exactly one at either
// end, and the English texts must not contain them.
const QString openMark = QStringLiteral("«");
const QString closeMark = QStringLiteral("»");

// Puts « » around every text of the connect page's, the container's (its page list and flows), the
// alerts' and the file dialogs' contexts while it lives.
class Marked {
public:
    Marked() = default;

private:
    MarkingTranslator _translator{openMark,
                                  closeMark,
                                  {"ConnectPanelView", "ContainerView", "PageList", "ConnectionKeeper",
                                   "SaveFlow", "AlertQueue", "DialogFileChooser"}};
    InstalledTranslator _installed{_translator};
};

// The text once with the marking translator and once without: the marked one must be the English
// one inside a single pair of marks.
void expectOneWholeText(const std::string& name, const std::function<QString()>& text) {
    SCOPED_TRACE(name);
    // The text comes as a function because translation happens when it runs; a finished string
    // would be the same with and without the translator.
    const QString english = text();
    QString marked;
    {
        // The inner scope takes the translator out again before the checks and before the next
        // call.
        const Marked marking;
        marked = text();
    }
    // A failed ASSERT leaves this helper only; the calling test goes on with its next text.
    ASSERT_FALSE(english.isEmpty());
    EXPECT_FALSE(english.contains(openMark)) << english.toStdString();
    ASSERT_TRUE(marked.startsWith(openMark) && marked.endsWith(closeMark)) << marked.toStdString();
    const QString inside = marked.mid(1, marked.size() - 2);
    // Two texts joined as «A» «B» pass the check on the ends, but what is left inside, A» «B,
    // still holds marks and fails here. Values put into a template stay within its one pair.
    EXPECT_FALSE(inside.contains(openMark) || inside.contains(closeMark))
        << "pieced together from several texts: " << marked.toStdString();
    EXPECT_EQ(inside.toStdString(), english.toStdString());
}

using Kind = DeviceSession::ConnectProblem::Kind;
using ConnectProblem = DeviceSession::ConnectProblem;
using S = QuorvellaneSwitch::ConnectionStatus;

} // namespace

// The page's tests give the switch the problem of a failed attempt.
class QuorvellaneSwitchTestAccess {
public:
    static void fail(QuorvellaneSwitch& s, const Problem& problem) {
        s.setLastProblem(problem);
        s.setConnectionState(S::error);
    }
};

TEST(ConnectTextsTest, EveryProblemAndStatusIsOneWholeText) {
    const std::vector<std::pair<std::string, ConnectProblem>> problems = {
        {"none", ConnectProblem()},
        {"noDongle", ConnectProblem(Kind::noDongle)},
        {"silentDongle", ConnectProblem(Kind::silentDongle, "/dev/ttyACM3")},
        {"busy", ConnectProblem(Kind::busy, "/dev/ttyACM3")},
        {"permission", ConnectProblem(Kind::permission, "/dev/ttyACM3")},
        {"permission with command",
         ConnectProblem(Kind::permission, "/dev/ttyACM3", "sudo usermod -a -G dialout anna")},
        {"noSuchPath", ConnectProblem(Kind::noSuchPath, "/dev/ttyXYZ")},
        {"notSerial", ConnectProblem(Kind::notSerial, "/dev/null")},
        {"portFailed", ConnectProblem(Kind::portFailed, "/dev/ttyACM3")},
        {"noAnswer", ConnectProblem(Kind::noAnswer, "/dev/ttyACM3")},
        {"linkDown", ConnectProblem(Kind::linkDown)},
        {"readFailed", ConnectProblem(Kind::readFailed)},
        {"severalDongles", ConnectProblem(Kind::severalDongles)},
        {"noFolder", ConnectProblem(Kind::noFolder, "/tmp/no-such-folder")},
    };
    for (const auto& [name, problem] : problems) {
        expectOneWholeText(name, [&] { return ConnectPanelView::problemText(problem); });
        const QString text = ConnectPanelView::problemText(problem);
        // The node and the command reach the text as they are, whatever the language.
        if (!problem.path.empty()) {
            const Marked marking;
            EXPECT_TRUE(ConnectPanelView::problemText(problem).contains(QString::fromStdString(problem.path)))
                << name;
        }
        if (!problem.groupCommand.empty()) {
            const Marked marking;
            EXPECT_TRUE(ConnectPanelView::problemText(problem).contains(
                QStringLiteral("\n") +
                ConnectPanelView::commandForThisComputer(QString::fromStdString(problem.groupCommand),
                                                         !AccessFixer::systemSudo().isEmpty())))
                << name;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("%1")) || text.contains(QStringLiteral("%2"))) << name;
    }
    for (S state : {S::idle, S::connecting, S::connected, S::disconnected, S::writing, S::error})
        expectOneWholeText("state " + std::to_string(static_cast<int>(state)),
                           [&] { return ConnectPanelView::statusText(state); });
    expectOneWholeText("waiting", [] { return ConnectPanelView::waitingText(); });
}

// After a failure the page says it in the words of its alert (one text of ProblemTexts, marked ‹ ›),
// then what to do (one text of the page's own), then, while it waits for the dongle, that it does.
TEST(ConnectTextsTest, TheFailureTextIsTheAlertsSentenceThenTheAdvice) {
    MarkingTranslator failures{QStringLiteral("‹"), QStringLiteral("›"), {"ProblemTexts"}};
    const InstalledTranslator failuresMarked{failures};
    const Marked marking;
    const struct {
        const char* name;
        std::optional<::Problem> failure;
        bool waiting;
        QString expected;
    } rows[] = {
        {"no failure known", std::nullopt, false,
         QStringLiteral("«The connection to the Quorvellane failed or was lost. Check that it is switched on "
                        "and that its dongle is plugged in. Then press \"Try again\".»")},
        {"port failed, waiting", ::Problem{.kind = ::Problem::Kind::portFailed, .path = "/dev/ttyACM3"}, true,
         QStringLiteral(
             "‹Error connecting to the serial port. It might already be in use.›\n\n«The dongle at "
             "/dev/ttyACM3 could not be opened; another program may have taken it. Close that "
             "program. Then press \"Try again\".»\n\n«This page connects by itself as soon as the "
             "dongle is there and ready.»")},
        {"a write refused", ::Problem{.kind = ::Problem::Kind::writeRefused, .code = "RC/SC"}, false,
         QStringLiteral(
             "‹Failed to write instruction to device.\n\nError code: RC/SC›\n\n«The connection to "
             "the Quorvellane failed or was lost. Check that it is switched on and that its dongle "
             "is plugged in. Then press \"Try again\".»")},
        // The advice says all the alert says, and more.
        {"may not be opened, waiting",
         ::Problem{.kind = ::Problem::Kind::noDongle, .nodes = {{"/dev/ttyACM3", ::Problem::Node::Fate::permissionDenied}}},
         true,
         QStringLiteral("«You may not open the dongle at /dev/ttyACM3. Press \"Fix access…\" to let the person at "
                        "this computer open it (it asks for the administrator's password), or add your user to "
                        "the group that owns it (usually dialout), then log out and in again. Then press \"Try "
                        "again\".»\n\n«This page connects by itself as soon as the dongle is there and ready.»")},
        // The user's turn: only the advice, and nothing happens by itself.
        {"several dongles", ::Problem{.kind = ::Problem::Kind::severalDongles, .paths = {"/dev/a", "/dev/b"}},
         true,
         QStringLiteral("«Several dongles were found. Choose the one to use, then press \"Connect\".»")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConnectPanelView::failureText(row.failure, row.waiting).toStdString(),
                  row.expected.toStdString());
    }
}

TEST(ConnectTextsTest, NoticesAndLabelsAreOneWholeText) {
    const std::vector<std::pair<std::string, std::function<QString()>>> texts = {
        {"unplugged", [] { return ConnectionKeeper::unpluggedText(); }},
        {"reconnected", [] { return ConnectionKeeper::reconnectedText(); }},
        {"several", [] { return ConnectionKeeper::severalDonglesText(); }},
        {"other device", [] { return ConnectionKeeper::otherDeviceText(); }},
        {"loaded", [] { return ConnectPanelView::loadedText(QStringLiteral("/home/anna/q.xml")); }},
        {"saved", [] { return SaveFlow::savedText(QStringLiteral("/home/anna/q.xml")); }},
        {"version", [] { return ContainerView::versionText(); }},
        {"file name", [] { return DialogFileChooser::suggestedFileName(); }},
    };
    for (const auto& [name, text] : texts)
        expectOneWholeText(name, text);

    // A serial number in the list of dongles is said in the shown language; the node, the
    // version text and the stable name stay as they are.
    const FoundDongle dongle{"/dev/ttyACM1", "Quorvellane 2.1", std::string("QV-7"),
                             std::string("/dev/serial/by-id/usb-QV-7")};
    const Marked marking;
    EXPECT_EQ(ConnectPanelView::dongleText(dongle).toStdString(),
              "/dev/ttyACM1\nQuorvellane 2.1, «serial number QV-7», /dev/serial/by-id/usb-QV-7");
}

TEST(ConnectTextsTest, ThePageItsButtonsAndThePageListAreTranslated) {
    QuorvellaneSwitch quorvellane;
    FakeFileChooser files;
    // Installed before the widgets are built, so that texts set in their constructors are marked
    // too.
    const Marked marking;
    ContainerView view(quorvellane, &files);
    QWidget* list = view.pageLabel(wizardState::Welcome)->parentWidget();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("«Wizard steps»"));
    EXPECT_EQ(view.pageLabel(wizardState::Welcome)->accessibleDescription(),
              QStringLiteral("«current page»"));

    AlertQueue alerts(&view);
    ConnectPanelView page(quorvellane, files, alerts);
    EXPECT_EQ(page.loadButton()->text(), QStringLiteral("«Load»"));
    EXPECT_EQ(page.fixAccessButton()->text(), QStringLiteral("«Fix access…»"));
    // Only the opening mark is checked here, so the wording of the description can change without
    // touching this test.
    EXPECT_TRUE(page.fixAccessButton()->accessibleDescription().startsWith(openMark));
    EXPECT_EQ(page.dongleList()->accessibleName(), QStringLiteral("«Dongles found»"));
    EXPECT_TRUE(page.statusLabel()->text().startsWith(openMark));
}

// The failure in an alert is one whole text of its own context (ProblemTexts, marked ‹ › here), inside
// the container's own text where it has one.
TEST(ConnectTextsTest, AlertsShowTheirTitleTextAndAnswersTranslatedAndTheFailureAsOneText) {
    // Connecting starts the watch for the dongle: on a folder of the test's own.
    const QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    QuorvellaneSwitch quorvellane;
    quorvellane.setDiscoveryDirectory(devices.path().toStdString() + "/", "ttyQV");
    FakeFileChooser files;
    const Marked marking;
    MarkingTranslator failures{QStringLiteral("‹"), QStringLiteral("›"), {"ProblemTexts"}};
    const InstalledTranslator failuresMarked{failures};
    ContainerView view(quorvellane, &files);
    struct Case {
        std::string name;
        std::function<void()> raise;
        QString title;
        QString message;
    };
    const std::vector<Case> cases = {
        {"connect failed",
         [&] {
             view.connection().connectionAttemptEnded(false, Problem{.kind = Problem::Kind::portFailed, .path = "/dev/x"});
         },
         QStringLiteral("«Connection Failed»"),
         QStringLiteral("‹Error connecting to the serial port. It might already be in use.›")},
        {"connect failed, no reason", [&] { view.connection().connectionAttemptEnded(false, std::nullopt); },
         QStringLiteral("«Connection Failed»"), QStringLiteral("«(Unknown Error)»")},
        {"connected with a warning",
         [&] { view.connection().connectionAttemptEnded(true, Problem{.kind = Problem::Kind::multipleDongles}); },
         QStringLiteral("«Warning»"),
         QStringLiteral(
             "‹Multiple dongles found. To ensure that you program the correct device, please remove "
             "any extra USB dongles.›")},
        {"programming failed",
         [&] { view.saveFlow().programmingFailed(Problem{.kind = Problem::Kind::writeRefused, .code = "RC/SC"}); },
         QStringLiteral("«Save Failed»"),
         QStringLiteral(
             "«‹Failed to write instruction to device.\n\nError code: %1›\n\nCheck that the "
             "Quorvellane is switched on, in configuration mode and close to its dongle, then press "
             "Save again.»")
             .arg(QStringLiteral("RC/SC"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise();
        EXPECT_EQ(view.messageAlert().alertTitle(), c.title);
        EXPECT_EQ(view.messageAlert().alertMessage(), c.message);
    }
    // The connect that succeeded (with its warning) closed the alerts of the failed ones.
    EXPECT_EQ(view.alerts().currentBox()->windowTitle(), QStringLiteral("«Warning»"));
    view.alerts().closeAll();

    AlertQueue alerts(&view);
    alerts.ask(
        QStringLiteral("Q"), QStringLiteral("Sure?"), [] {}, false);
    QMessageBox* box = alerts.currentBox();
    ASSERT_NE(box, nullptr);
    QStringList answers;
    for (QAbstractButton* b : box->buttons())
        answers << b->text();
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("«No»"), QStringLiteral("«Yes»")}));
    alerts.closeAll();
}

TEST(ConnectTextsTest, TheFileDialogsTitlesAndFilterAreTranslated) {
    QWidget parent;
    const Marked marking;
    DialogFileChooser chooser;
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        bool answered = false;
        // Captures by reference, so it has to run before this round ends; rejecting the dialog
        // below does that at once. The path passed in is ignored.
        const auto done = [&](std::optional<QString>) { answered = true; };
        if (save)
            chooser.chooseFileToSave(&parent, DialogFileChooser::suggestedSavePath(), done);
        else
            chooser.chooseFileToOpen(&parent, done);
        // The choose call returns while the dialog is still open, so the dialog can be found as a
        // child of the parent widget.
        auto* dialog = parent.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(),
                  save ? QStringLiteral("«Save Settings File»") : QStringLiteral("«Open Settings File»"));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("«Quorvellane settings (*.xml)»")});
        dialog->reject();
        EXPECT_TRUE(answered);
        // Without this, the next round's search could find this dialog instead of the new one.
        delete dialog;
    }
}

// "Fix access…" is offered whenever a node that may be the dongle may not be opened (also beside
// one in use, as the alert then names the button too), and asks for that node; never otherwise.
TEST(ConnectTextsTest, FixAccessIsOfferedForANodeThatMayNotBeOpened) {
    using Fate = Problem::Node::Fate;
    const struct {
        const char* name;
        std::vector<Problem::Node> nodes;
        const char* asked; // the node "Fix access…" asks for; none: not offered
    } rows[] = {
        {"may not be opened", {{"/dev/ttyACM3", Fate::permissionDenied}}, "/dev/ttyACM3"},
        {"in use, then may not be opened",
         {{"/dev/ttyACM0", Fate::busy}, {"/dev/ttyACM3", Fate::permissionDenied}},
         "/dev/ttyACM3"},
        {"in use", {{"/dev/ttyACM0", Fate::busy}}, nullptr},
        {"silent", {{"/dev/ttyACM0", Fate::silent}}, nullptr},
        {"nothing there", {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuorvellaneSwitch quorvellane;
        FakeFileChooser files;
        QWidget window;
        AlertQueue alerts(&window);
        ConnectPanelView page(quorvellane, files, alerts, &window);
        QStringList asked;
        QObject::connect(&page, &ConnectPanelView::fixAccessRequested, [&](const QString& node) { asked << node; });
        QuorvellaneSwitchTestAccess::fail(quorvellane, Problem{.kind = Problem::Kind::noDongle, .nodes = row.nodes});
        EXPECT_EQ(page.fixAccessButton()->isVisibleTo(&page), row.asked != nullptr);
        const QString status = page.statusLabel()->text();
        // A dongle not detected is said only where no node may be denied to this user.
        EXPECT_EQ(status.contains(QStringLiteral("plugged into a USB port")), row.asked == nullptr)
            << status.toStdString();
        page.fixAccessButton()->click();
        EXPECT_EQ(asked, row.asked ? QStringList{QString::fromLatin1(row.asked)} : QStringList()) << status.toStdString();
    }
}

// The command to copy is one this computer runs: through sudo where there is sudo, else through
// su, the command one word for root's shell.
TEST(ConnectTextsTest, ACommandToCopyUsesSuWithoutSudo) {
    const struct {
        const char* command;
        bool haveSudo;
        const char* shown;
    } rows[] = {
        {"sudo usermod -a -G dialout anna", true, "sudo usermod -a -G dialout anna"},
        {"sudo usermod -a -G dialout anna", false, "su -c 'usermod -a -G dialout anna'"},
        {"sudo usermod -a -G dialout o'brien", false, "su -c 'usermod -a -G dialout o'\\''brien'"},
        {"usermod -a -G dialout anna", false, "usermod -a -G dialout anna"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConnectPanelView::commandForThisComputer(QString::fromUtf8(row.command), row.haveSudo),
                  QString::fromUtf8(row.shown))
            << row.command;
}
