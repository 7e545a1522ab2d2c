// The wizard under a German locale, from the welcome page to the saved settings: every text a
// person reads or hears on the way (labels, buttons, lists, accessible names and descriptions,
// alerts) is German. The same run is made in English first; a text seen in both runs is English
// left untranslated, unless it holds nothing but names and numbers.
#include "SummaryPanelView.h"
#include "Translations.h"
#include "WizardTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <map>
#include <set>

namespace {

using Seen = std::map<QString, std::set<QString>>; // page or alert → texts

QString plain(const QString& text) {
    QString out = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    out.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return out.simplified();
}

void add(std::set<QString>& into, const QString& text) {
    const QString p = plain(text);
    if (!p.isEmpty())
        into.insert(p);
}

// Everything shown in and said about the visible widgets under root.
void collect(QWidget* root, std::set<QString>& into) {
    add(into, root->windowTitle());
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        add(into, w->accessibleName());
        add(into, w->accessibleDescription());
        add(into, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(into, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(into, button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            add(into, box->title());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) {
                add(into, combo->itemText(i));
                add(into, combo->itemData(i, Qt::AccessibleTextRole).toString());
            }
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                add(into, list->item(i)->text());
    }
}

// A text that is the same in every language: names, numbers, paths and key names.
bool onlyNames(QString text) {
    static const QRegularExpression names(QStringLiteral(
        "Quorvellane|USB|Bluetooth|/[^\\s]*|Version|\\b[A-Z]\\b|\\bF\\d+\\b|[~0-9.,:%#()+\\-–—]"));
    text.remove(names);
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    return !word.match(text).hasMatch();
}

class GermanRunTest : public WizardTest {
protected:
    ~GermanRunTest() override { Translations::uninstall(); }

    void look(Seen& seen, const QString& where) { collect(window(), seen[where]); }

    // Waits for an alert other than the one answered last and looks at it.
    void lookAtAlert(Seen& seen, const QString& where) {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(WizardDriver::waitFor(
            [&] { return (box = WizardDriver::alert(c())) && box != answered && box->isVisible(); }, 15000))
            << where.toStdString();
        collect(box, seen[where]);
        add(seen[where], box->text());
        add(seen[where], box->informativeText());
    }

    // Answers a question of the wizard's by the button's role, whatever its text: "Yes" is the
    // button that goes on, "No" the one that declines.
    void answer(bool yes) {
        QMessageBox* box = WizardDriver::alert(c());
        ASSERT_NE(box, nullptr);
        const QMessageBox::ButtonRole role = yes ? QMessageBox::DestructiveRole : QMessageBox::RejectRole;
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == role) {
                answered = box;
                b->click();
                return;
            }
        FAIL() << "no button with the role";
    }

    QMessageBox* answered = nullptr;

    // The whole way through, looking at every page and alert.
    void run(Seen& seen) {
        launch();
        look(seen, QStringLiteral("welcome"));
        connectDevice();
        look(seen, QStringLiteral("connect"));
        c().nextButtonPressed();
        look(seen, QStringLiteral("mode, direct"));
        q().setOutputMode(OutputMode::LongShort);
        WizardDriver::spin(50);
        look(seen, QStringLiteral("mode, long/short"));
        for (const OutputPath path : {OutputPath::Switch, OutputPath::USBKeyboard, OutputPath::BTKeyboard}) {
            q().setOutputPath(path);
            forwardTo(wizardState::Output);
            WizardDriver::spin(50);
            look(seen, QStringLiteral("output"));
        }
        forwardTo(wizardState::Calibration);
        auto* cal = page<CalibrationPanelView>();
        ASSERT_NE(cal, nullptr);
        look(seen, QStringLiteral("calibration"));
        cal->clarityButton()->click();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::clarity; }));
        WizardDriver::spin(400);
        look(seen, QStringLiteral("calibration, clarity readings"));
        cal->clarityButton()->click();
        ASSERT_TRUE(WizardDriver::waitFor(
            [&] { return q().pollingState() == PollingState::none && !cal->workerInTransition(); }));
        cal->durationButton()->click();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::duration; }));
        WizardDriver::spin(400);
        look(seen, QStringLiteral("calibration, hum lengths"));
        cal->durationButton()->click();
        ASSERT_TRUE(WizardDriver::waitFor([&] { return q().pollingState() == PollingState::none; }));
        ASSERT_TRUE(WizardDriver::waitFor([&] { return !cal->workerInTransition(); }));
        look(seen, QStringLiteral("calibration, stopped"));
        c().nextButtonPressed();
        ASSERT_EQ(c().currentState(), wizardState::Summary);
        look(seen, QStringLiteral("summary"));
        files.answerWith(QDir(fileDir.path()).filePath(QStringLiteral("settings.xml")));
        c().button(ButtonOptions::Save)->click();
        lookAtAlert(seen, QStringLiteral("save question"));
        answer(true);
        lookAtAlert(seen, QStringLiteral("file question"));
        answer(true);
        ASSERT_TRUE(WizardDriver::waitFor(
            [&] { return QFile::exists(fileDir.filePath(QStringLiteral("settings.xml"))); }));
        WizardDriver::spin(100);
        look(seen, QStringLiteral("summary, saved"));
        shutDown();
        delegate.reset();
        answered = nullptr;
    }
};

} // namespace

TEST_F(GermanRunTest, EveryTextOnTheWayIsGerman) {
    device->setClaritySequence({0.2f, 0.8f, 0.8f, 0.2f});
    device->setHumLengths({{10}, {30}}, true);
    Seen english;
    run(english);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de_DE"))).wizard);
    Seen german;
    run(german);
    ASSERT_FALSE(HasFatalFailure());

    for (const auto& [where, texts] : german) {
        const std::set<QString>& before = english[where];
        EXPECT_GT(texts.size(), 2u) << where.toStdString();
        for (const QString& text : texts)
            if (before.count(text) && !onlyNames(text))
                ADD_FAILURE() << where.toStdString() << ": still English: \"" << text.toStdString() << "\"";
    }
}
