// The texts of the connect page, the notices and the alerts go through the translator whole: a
// translator that marks every text of these classes shows each of them as one marked text (no
// English fragment glued on beside it), and without the mark the text is the English one.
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
    const QString english = text();
    QString marked;
    {
        const Marked marking;
        marked = text();
    }
    ASSERT_FALSE(english.isEmpty());
    EXPECT_FALSE(english.contains(openMark)) << english.toStdString();
    ASSERT_TRUE(marked.startsWith(openMark) && marked.endsWith(closeMark)) << marked.toStdString();
    const QString inside = marked.mid(1, marked.size() - 2);
    EXPECT_FALSE(inside.contains(openMark) || inside.contains(closeMark))
        << "pieced together from several texts: " << marked.toStdString();
    EXPECT_EQ(inside.toStdString(), english.toStdString());
}

using Kind = DeviceSession::ConnectProblem::Kind;
using Problem = DeviceSession::ConnectProblem;
using S = QuorvellaneSwitch::ConnectionStatus;

} // namespace

TEST(ConnectTextsTest, EveryProblemAndStatusIsOneWholeText) {
    const std::vector<std::pair<std::string, Problem>> problems = {
        {"none", Problem()},
        {"noDongle", Problem(Kind::noDongle)},
        {"silentDongle", Problem(Kind::silentDongle, "/dev/ttyACM3")},
        {"busy", Problem(Kind::busy, "/dev/ttyACM3")},
        {"permission", Problem(Kind::permission, "/dev/ttyACM3")},
        {"permission with command",
         Problem(Kind::permission, "/dev/ttyACM3", "sudo usermod -a -G dialout anna")},
        {"noSuchPath", Problem(Kind::noSuchPath, "/dev/ttyXYZ")},
        {"notSerial", Problem(Kind::notSerial, "/dev/null")},
        {"portFailed", Problem(Kind::portFailed, "/dev/ttyACM3")},
        {"noAnswer", Problem(Kind::noAnswer, "/dev/ttyACM3")},
        {"linkDown", Problem(Kind::linkDown)},
        {"readFailed", Problem(Kind::readFailed)},
        {"severalDongles", Problem(Kind::severalDongles)},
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
                QStringLiteral("\n") + QString::fromStdString(problem.groupCommand)))
                << name;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("%1")) || text.contains(QStringLiteral("%2"))) << name;
    }
    for (S state : {S::idle, S::connecting, S::connected, S::disconnected, S::writing, S::error})
        expectOneWholeText("state " + std::to_string(static_cast<int>(state)),
                           [&] { return ConnectPanelView::statusText(state); });
    expectOneWholeText("waiting", [] { return ConnectPanelView::waitingText(); });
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
    EXPECT_TRUE(page.fixAccessButton()->accessibleDescription().startsWith(openMark));
    EXPECT_EQ(page.dongleList()->accessibleName(), QStringLiteral("«Dongles found»"));
    EXPECT_TRUE(page.statusLabel()->text().startsWith(openMark));
}

TEST(ConnectTextsTest, AlertsShowTheirTitleTextAndAnswersTranslatedAndTheDeviceTextAsGiven) {
    // Connecting starts the watch for the dongle: on a folder of the test's own.
    const QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    QuorvellaneSwitch quorvellane;
    quorvellane.setDiscoveryDirectory(devices.path().toStdString() + "/", "ttyQV");
    FakeFileChooser files;
    const Marked marking;
    ContainerView view(quorvellane, &files);
    struct Case {
        std::string name;
        std::function<void()> raise;
        QString title;
        QString message;
    };
    const std::vector<Case> cases = {
        {"connect failed",
         [&] { view.connection().connectionAttemptEnded(false, std::string("The dongle said nothing.")); },
         QStringLiteral("«Connection Failed»"), QStringLiteral("The dongle said nothing.")},
        {"connect failed, no reason", [&] { view.connection().connectionAttemptEnded(false, std::string()); },
         QStringLiteral("«Connection Failed»"), QStringLiteral("«(Unknown Error)»")},
        {"connected with a warning",
         [&] { view.connection().connectionAttemptEnded(true, std::string("Odd firmware.")); },
         QStringLiteral("«Warning»"), QStringLiteral("Odd firmware.")},
        {"programming failed",
         [&] { view.saveFlow().programmingFailed(std::string("Writing step 3 failed.")); },
         QStringLiteral("«Save Failed»"),
         QStringLiteral(
             "«Writing step 3 failed.\n\nCheck that the Quorvellane is switched on, in configuration "
             "mode and close to its dongle, then press Save again.»")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise();
        EXPECT_EQ(view.messageAlert().alertTitle(), c.title);
        EXPECT_EQ(view.messageAlert().alertMessage(), c.message);
    }
    EXPECT_EQ(view.alerts().currentBox()->windowTitle(), cases.front().title);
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
        const auto done = [&](std::optional<QString>) { answered = true; };
        if (save)
            chooser.chooseFileToSave(&parent, DialogFileChooser::suggestedSavePath(), done);
        else
            chooser.chooseFileToOpen(&parent, done);
        auto* dialog = parent.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(),
                  save ? QStringLiteral("«Save Settings File»") : QStringLiteral("«Open Settings File»"));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("«Quorvellane settings (*.xml)»")});
        dialog->reject();
        EXPECT_TRUE(answered);
        delete dialog;
    }
}
