// The pages' texts, bindings and visibility rules, each page on its own against a switch that
// talks to no device.
#include "AlertQueue.h"
#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "FakeFileChooser.h"
#include "LogCapture.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "ProgressBar.h"
#include "QuorvellaneXMLLoader.h"
#include "SummaryPanelView.h"
#include "TextStyles.h"
#include "WelcomePanelView.h"
#include "WizardDriver.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using CS = QuorvellaneSwitch::ConnectionStatus;
using Mode = QuorvellaneSwitch::OutputMode;
using Path = QuorvellaneSwitch::OutputPath;
using Key = QuorvellaneSwitch::OutputKey;

// Googletest builds a new fixture for each test, so the switch, the alert queue and the temporary
// folder start fresh and no test sees what another one set. Pages are not members: a test makes
// its page once the state it needs is set, and the page dies before everything below.
class PageTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the alert queue holds a pointer to it, and pages on a
    // test's stack take it as parent. Such a page is destroyed at the end of the test body and
    // leaves its parent's child list, so host does not delete it a second time.
    QWidget host;
    AlertQueue alerts{&host};
    FakeFileChooser files;
    // Several tests rely on the starting values without setting them: Switch output, direct mode,
    // short output off, long output on, and the keys F1 (direct), Space (short) and Enter (long).
    QuorvellaneSwitch q;
    LogCapture log;
    // Files written by a test live here, and Qt removes the folder with its content when the
    // fixture goes.
    QTemporaryDir dir;
};

TEST_F(PageTest, ConnectPageFollowsTheConnectionState) {
    ConnectPanelView page(q, files, alerts, &host);
    // One row for each state: the text expected, then whether the progress bar and the load row
    // show. The bar belongs to connecting alone and the load row to connected alone.
    const struct {
        CS state;
        const char* status;
        bool bar;
        bool load;
    } rows[] = {
        {CS::idle, "Initializing...", false, false},
        {CS::connecting, "Connecting...", true, false},
        {CS::connected, "Connection successful. Press \"Next\" to continue.", false, true},
        {CS::disconnected, "Not Connected", false, false},
        {CS::writing, "Unknown Error. Please quit and restart this program.", false, false},
        // The error state says what to do next, and Try again is offered.
        {CS::error,
         "The connection to the Quorvellane failed or was lost. Check that it is switched on and that its "
         "dongle is plugged in. Then press \"Try again\".",
         false, false},
    };
    // One page goes through all the states, so a row also checks that whatever the previous state
    // showed has been taken away again.
    for (const auto& row : rows) {
        q.setConnectionState(row.state);
        EXPECT_EQ(page.statusLabel()->text().toStdString(), row.status);
        // The static function has to give the same text as the label, so the two cannot drift
        // apart.
        EXPECT_EQ(ConnectPanelView::statusText(row.state).toStdString(), row.status);
        // isVisibleTo asks whether the widget would show if the page did. The page is never shown
        // here, so isVisible would be false for every row.
        EXPECT_EQ(page.progressBar()->isVisibleTo(&page), row.bar) << row.status;
        EXPECT_EQ(page.loadRow()->isVisibleTo(&page), row.load) << row.status;
    }
    // The table ended in the error state. Connecting brings the bar back, and a progress of 3
    // against a maximum of 6 has to give the fraction 3 / 6 = 0.5.
    q.setConnectionState(CS::connecting);
    q.setReadWriteProgress(3);
    EXPECT_EQ(page.progressBar()->value(), 3.0);
    EXPECT_EQ(page.progressBar()->maxValue(), 6.0);
    EXPECT_DOUBLE_EQ(page.progressBar()->targetFraction(), 0.5);
}

// Full circle through a real file: save one set of values, change them, load the file, and expect
// the saved ones back.
TEST_F(PageTest, LoadTakesTheFileOverAndShowsNothing) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    q.setOutputPath(Path::BTKeyboard);
    q.setClarity(0.8f);
    const QString path = dir.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(q.writeXML(path));
    // Both values must differ from the saved ones before the load. Otherwise a load that did
    // nothing would pass the checks below.
    q.setOutputPath(Path::Switch);
    q.setClarity(0.2f);
    // The answer is laid down before the click, because the click asks the chooser and carries the
    // load through before it returns. The results are therefore checked straight away, with no
    // event loop in between.
    files.answerWith(path);
    page.loadButton()->click();
    EXPECT_TRUE(log.contains("Load pressed"));
    EXPECT_EQ(files.openQuestions, 1);
    EXPECT_EQ(q.outputPath(), Path::BTKeyboard);
    // The value has been written to the file as text and read back, so it is compared with a
    // float's tolerance and not bit for bit.
    EXPECT_FLOAT_EQ(q.clarity(), 0.8f);
    // Success is silent in both places: the page's own alert state and the shared queue.
    EXPECT_FALSE(page.showingAlert());
    EXPECT_EQ(alerts.currentBox(), nullptr);
}

TEST_F(PageTest, CancellingTheOpenDialogLoadsNothing) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    q.setClarity(0.3f);
    // An empty optional stands for a dialog closed without a choice. The page must take it as no
    // request at all, not as a load that failed, hence no alert below.
    files.answerWith(std::nullopt);
    page.loadButton()->click();
    // Shows that the click did reach the chooser. Without this the test would also pass with a
    // button that does nothing.
    EXPECT_EQ(files.openQuestions, 1);
    EXPECT_FLOAT_EQ(q.clarity(), 0.3f);
    EXPECT_EQ(alerts.currentBox(), nullptr);
}

TEST_F(PageTest, ARejectedFileRaisesTheLoadAlertWithTheReason) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    const QString path = dir.filePath(QStringLiteral("broken.xml"));
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text breaks off inside the start tag, before the attribute has a value, so it is not
    // well-formed XML and the parser has to give up.
    broken.write("<VibrationSwitch outputPath=");
    // Closing flushes the buffered bytes; until then the loader might find an empty file.
    broken.close();
    // A marker value: if it is still 0.3 after the click, the failed load has left the clarity
    // alone.
    q.setClarity(0.3f);
    files.answerWith(path);
    page.loadButton()->click();
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(q.lastError().has_value());
    const QString reason = QString::fromStdString(*q.lastError());
    EXPECT_TRUE(page.showingAlert());
    EXPECT_EQ(page.alertTitle(), QStringLiteral("Could Not Load XML File"));
    // The alert is the switch's reason, a blank line and a fixed closing sentence. The reason is
    // read from the switch and not spelled out here, so the parser's wording may change without
    // breaking the test.
    EXPECT_EQ(page.alertMessage(), reason + QStringLiteral("\n\nSettings from the file were NOT loaded."));
    EXPECT_TRUE(log.contains("Could not read XML: " + reason.toStdString()));
    EXPECT_FLOAT_EQ(q.clarity(), 0.3f);
    QMessageBox* box = alerts.currentBox();
    // The page's record of the alert and the box on screen are checked separately; the box is
    // dereferenced below, so a null one has to stop the test here.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Could Not Load XML File"));
    EXPECT_EQ(box->informativeText(), page.alertMessage());
    // A single button: the alert can only be acknowledged, it offers no choice.
    ASSERT_EQ(box->buttons().size(), 1);
    // Answering the box must also reach the page, which then no longer counts itself as showing an
    // alert.
    WizardDriver::answer(box, QStringLiteral("OK"));
    EXPECT_FALSE(page.showingAlert());
}

// A file that is well-formed and complete but holds a threshold that is not a number is refused
// as a whole: the alert gives the loader's reason and not one setting changes.
TEST_F(PageTest, AFileWithANanThresholdChangesNothing) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    const QString path = dir.filePath(QStringLiteral("nan.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only Sensitivity is bad. The path, the mode, the short output and the keys are all valid and
    // differ from the switch's starting values, so a loader that applied attributes one by one
    // until it met the bad one would be noticed.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VibrationSwitch OutputPath=\"USBKeyboard\" "
               "OutputMode=\"LongShort\" LongOutputEnabled=\"true\" ShortOutputEnabled=\"true\" "
               "LongOutputKey=\"F2\" ShortOutputKey=\"F3\" DirectOutputKey=\"F4\" Sensitivity=\"nan\" "
               "Cutoff=\"2.00\"/>\n");
    file.close();
    // The loader is run directly first to learn its reason; the page is then expected to pass on
    // that same text.
    const QuorvellaneXMLLoadResult expected = QuorvellaneXMLLoader::load(path.toStdString());
    ASSERT_FALSE(expected.ok);
    // The reason must not be empty: further down a missing error is read as "", which would equal
    // an empty reason and hide the failure.
    ASSERT_FALSE(expected.error().empty());

    // Set before the counters are connected, so this change is not counted.
    q.setClarity(0.3f);
    int changes = 0;
    // The lambda takes no arguments, which Qt allows for a signal of any signature, so one counter
    // serves all the signals. It refers to a local variable and is therefore valid only while this
    // test body runs.
    const auto count = [&] { ++changes; };
    QObject::connect(&q, &QuorvellaneSwitch::outputPathChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::outputModeChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::outputKeysChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::clarityChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::cutoffChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::shortEnabledChanged, &host, count);
    QObject::connect(&q, &QuorvellaneSwitch::longEnabledChanged, &host, count);
    // A copy taken before the load, since the keys have to be compared as a whole afterwards.
    const QuorvellaneSwitch::keyList keysBefore = q.outputKeys();

    files.answerWith(path);
    page.loadButton()->click();
    EXPECT_EQ(q.lastError().value_or(""), expected.error());
    EXPECT_TRUE(page.showingAlert());
    EXPECT_EQ(page.alertTitle(), QStringLiteral("Could Not Load XML File"));
    EXPECT_EQ(page.alertMessage(), QString::fromStdString(expected.error()) +
                                       QStringLiteral("\n\nSettings from the file were NOT loaded."));
    // Counting signals is stricter than comparing values: a setting changed and then put back
    // would leave the same value but still raise the count.
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(q.clarity(), 0.3f);
    EXPECT_EQ(q.outputPath(), Path::Switch);
    EXPECT_TRUE(q.outputKeys() == keysBefore);
    WizardDriver::answer(alerts.currentBox(), QStringLiteral("OK"));
}

TEST_F(PageTest, ALoadFailureWithoutAReasonUsesTheFallbackTexts) {
    ConnectPanelView page(q, files, alerts, &host);
    for (int failure = 0; failure < 2; ++failure) {
        // Without clearing, the second pass would find the message logged by the first and prove
        // nothing.
        log.clear();
        page.reportLoadResult(false, std::nullopt);
        EXPECT_EQ(page.alertMessage(),
                  QStringLiteral("An unknown error occurred\n\nSettings from the file were NOT loaded."));
        EXPECT_TRUE(log.contains("Could not read XML: Something weird happened"));
    }
    // Both alerts were raised; the second waits for the first.
    EXPECT_EQ(alerts.pendingCount(), 1);
}

// Checks the binding in both directions: clicks on the page must reach the switch, and changes of
// the switch must move the page's buttons.
TEST_F(PageTest, ModePageBindsTheModeAndTheOutputs) {
    ModePanelView page(q, &host);
    EXPECT_TRUE(page.directButton()->isChecked());
    EXPECT_FALSE(page.outputsBox()->isVisibleTo(&page));
    page.longShortButton()->click();
    EXPECT_EQ(q.outputMode(), Mode::LongShort);
    ASSERT_TRUE(page.outputsBox()->isVisibleTo(&page));
    EXPECT_FALSE(page.shortBox()->isChecked()); // the current values: short off, long on
    EXPECT_TRUE(page.longBox()->isChecked());
    // A click toggles, so from short off and long on these two give the opposite: short on and
    // long off.
    page.shortBox()->click();
    page.longBox()->click();
    EXPECT_TRUE(q.shortEnabled());
    EXPECT_FALSE(q.longEnabled());
    // Leaving long/short mode hides the two boxes but must not reset them, so that the user finds
    // the same choice on coming back.
    page.directButton()->click();
    EXPECT_EQ(q.outputMode(), Mode::Direct);
    EXPECT_FALSE(page.outputsBox()->isVisibleTo(&page));
    EXPECT_TRUE(q.shortEnabled()); // hidden, kept
    EXPECT_FALSE(q.longEnabled());
    // And from the model back to the page.
    q.setOutputMode(Mode::LongShort);
    // The long output was switched off by the click above, so this is a real change and the box
    // has to follow it.
    q.setLongEnabled(true);
    EXPECT_TRUE(page.longShortButton()->isChecked());
    EXPECT_TRUE(page.longBox()->isChecked());
    EXPECT_EQ(page.shortBox()->text(), QStringLiteral("Enable short output"));
    EXPECT_EQ(page.longBox()->text(), QStringLiteral("Enable long output"));
}

// Unticking the last output takes Next away; the page says why, as a notification that a screen
// reader speaks when it appears.
TEST_F(PageTest, ModePageSaysWhyNextIsGoneWithoutOutputs) {
    ModePanelView page(q, &host);
    page.longShortButton()->click();
    // setChecked and not click: it gives a known state whatever the box showed before, where a
    // click would turn an already ticked box off.
    page.shortBox()->setChecked(true);
    page.longBox()->setChecked(true);
    EXPECT_FALSE(page.noOutputHint()->isVisibleTo(&page));
    page.shortBox()->click();
    EXPECT_FALSE(page.noOutputHint()->isVisibleTo(&page)) << "one output is still on";
    page.longBox()->click();
    // The buttons are worked out from the switch and not from the page, so this checks that the
    // hint and the missing Next go by the same condition.
    EXPECT_FALSE(ModePanelView::buttons(q).contains(ButtonOptions::Next));
    EXPECT_TRUE(page.noOutputHint()->isVisibleTo(&page));
    EXPECT_EQ(page.noOutputHint()->text(), ModePanelView::noOutputText());
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(page.noOutputHint());
    // Qt returns null when no accessible interface can be made for a widget, and the role is read
    // from the pointer next.
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Notification);
    page.directButton()->click(); // direct mode needs neither
    EXPECT_FALSE(page.noOutputHint()->isVisibleTo(&page));
    // Both outputs are still off from before, so going back to long/short mode must bring the hint
    // up again without any box being touched.
    page.longShortButton()->click();
    EXPECT_TRUE(page.noOutputHint()->isVisibleTo(&page));
    // One output is enough to make the hint go.
    page.longBox()->click();
    EXPECT_FALSE(page.noOutputHint()->isVisibleTo(&page));
}

TEST_F(PageTest, OutputPageShowsTheChoosersOfThePathAndMode) {
    OutputPanelView page(q, &host);
    // The first four columns are what the switch is set to, the last three which choosers must
    // show. With Switch output none does. With a keyboard, direct mode shows its one chooser even
    // when both outputs are off, and long/short mode shows one chooser for each output that is on.
    const struct {
        Path path;
        Mode mode;
        bool shortOn, longOn;
        bool direct, shortKey, longKey;
    } rows[] = {
        {Path::Switch, Mode::Direct, true, true, false, false, false},
        {Path::Switch, Mode::LongShort, true, true, false, false, false},
        {Path::USBKeyboard, Mode::Direct, true, true, true, false, false},
        {Path::BTKeyboard, Mode::Direct, false, false, true, false, false},
        {Path::USBKeyboard, Mode::LongShort, true, true, false, true, true},
        {Path::BTKeyboard, Mode::LongShort, true, false, false, true, false},
        {Path::USBKeyboard, Mode::LongShort, false, true, false, false, true},
        {Path::USBKeyboard, Mode::LongShort, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        // All four inputs are set for each row, so no row depends on the one before, yet the same
        // page has to redo its choosers from whatever that one left.
        q.setOutputPath(row.path);
        q.setOutputMode(row.mode);
        q.setShortEnabled(row.shortOn);
        q.setLongEnabled(row.longOn);
        EXPECT_TRUE(page.pathButton(row.path)->isChecked());
        EXPECT_EQ(page.chooser(OutputPanelView::DirectKey)->isVisibleTo(&page), row.direct);
        EXPECT_EQ(page.chooser(OutputPanelView::ShortKey)->isVisibleTo(&page), row.shortKey);
        EXPECT_EQ(page.chooser(OutputPanelView::LongKey)->isVisibleTo(&page), row.longKey);
    }
    EXPECT_EQ(page.chooserLabel(OutputPanelView::DirectKey)->text(), QStringLiteral("Keystroke"));
    EXPECT_EQ(page.chooserLabel(OutputPanelView::ShortKey)->text(), QStringLiteral("Short hum keystroke"));
    EXPECT_EQ(page.chooserLabel(OutputPanelView::LongKey)->text(), QStringLiteral("Long hum keystroke"));
    // The last row left the path on the USB keyboard, so this click is a real change, now from the
    // page to the switch.
    page.pathButton(Path::BTKeyboard)->click();
    EXPECT_EQ(q.outputPath(), Path::BTKeyboard);
}

// With Switch Output the page says which jack each hum triggers (jack #1 short, jack #2 long and
// direct); with a keyboard, equal short and long keys are warned about without being refused, and
// the "~" keys are explained on the page and to a screen reader.
TEST_F(PageTest, OutputPageSaysWhichJackAndWarnsOfEqualKeys) {
    OutputPanelView page(q, &host);
    // Each row gives the mode, the two outputs and a piece of the sentence expected. In direct
    // mode the outputs play no part: the long one is off in the first row and the hum still goes
    // to jack #2.
    const struct {
        Mode mode;
        bool shortOn, longOn;
        const char* jacks;
    } jackRows[] = {
        {Mode::Direct, true, false, "#2"},
        {Mode::LongShort, true, true, "#1, a long hum switch jack #2"},
        {Mode::LongShort, true, false, "#1 (the long output is off)"},
        {Mode::LongShort, false, true, "#2 (the short output is off)"},
    };
    q.setOutputPath(Path::Switch);
    for (const auto& row : jackRows) {
        q.setOutputMode(row.mode);
        q.setShortEnabled(row.shortOn);
        q.setLongEnabled(row.longOn);
        EXPECT_TRUE(page.jackLabel()->isVisibleTo(&page));
        // Only the part that names the jacks is compared, so the rest of the sentence is free to
        // change; a failure prints it in full.
        EXPECT_TRUE(page.jackLabel()->text().contains(QString::fromLatin1(row.jacks)))
            << page.jackLabel()->text().toStdString();
        EXPECT_FALSE(page.sameKeysWarning()->isVisibleTo(&page));
    }

    q.setOutputPath(Path::USBKeyboard);
    EXPECT_FALSE(page.jackLabel()->isVisibleTo(&page));
    EXPECT_TRUE(page.tildeHint()->isVisibleTo(&page));
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    QComboBox* shortKey = page.chooser(OutputPanelView::ShortKey);
    QComboBox* longKey = page.chooser(OutputPanelView::LongKey);
    // Picks in the long chooser the entry with the short chooser's text. Setting the index in code
    // sends the same change signal as a choice by the user that moves the index, so the page
    // stores the key in the switch.
    longKey->setCurrentIndex(longKey->findText(shortKey->currentText()));
    EXPECT_EQ(q.outputKeys().longKey, q.outputKeys().shortKey) << "accepted";
    EXPECT_TRUE(page.sameKeysWarning()->isVisibleTo(&page));
    // The warning is also put into the chooser's accessible description, so a screen reader on
    // that field gets it; it must be emptied again when the keys differ.
    EXPECT_EQ(longKey->accessibleDescription(), OutputPanelView::sameKeysText());
    q.setLongEnabled(false); // only one key in use: nothing to tell apart
    EXPECT_FALSE(page.sameKeysWarning()->isVisibleTo(&page));
    q.setLongEnabled(true);
    // The short key is still Space, so F2 makes the two differ and the warning has to go.
    longKey->setCurrentIndex(longKey->findText(QStringLiteral("F2")));
    EXPECT_FALSE(page.sameKeysWarning()->isVisibleTo(&page));
    EXPECT_TRUE(longKey->accessibleDescription().isEmpty());

    const int tilde = shortKey->findText(QStringLiteral("~3"));
    // findText returns -1 when nothing matches, and a missing entry should fail here and not as a
    // puzzling empty text below.
    ASSERT_GE(tilde, 0);
    // The shown text stays "~3"; the words for a screen reader sit beside it in the item's
    // accessible text. An ordinary key such as F1 has the same text in both places.
    EXPECT_EQ(shortKey->itemData(tilde, Qt::AccessibleTextRole).toString(), QStringLiteral("tilde, then 3"));
    const int f1 = shortKey->findText(QStringLiteral("F1"));
    EXPECT_EQ(shortKey->itemData(f1, Qt::AccessibleTextRole).toString(), QStringLiteral("F1"));
}

TEST_F(PageTest, ChoosersListEveryKeyAndStoreOneMemberOfTheKeys) {
    OutputPanelView page(q, &host);
    QComboBox* shortKey = page.chooser(OutputPanelView::ShortKey);
    const auto& order = QuorvellaneSwitch::keyDisplayOrder();
    // An assertion, because the loop uses the chooser's index on the key list and would run past
    // its end if the list were shorter.
    ASSERT_EQ(shortKey->count(), static_cast<int>(order.size()));
    for (int i = 0; i < shortKey->count(); ++i)
        EXPECT_EQ(shortKey->itemText(i).toStdString(), QuorvellaneSwitch::keyDisplayString(order[i]));
    // A new page has to start on the switch's keys, not on the first entry of the list.
    EXPECT_EQ(shortKey->currentText(), QStringLiteral("Space"));
    EXPECT_EQ(page.chooser(OutputPanelView::DirectKey)->currentText(), QStringLiteral("F1"));
    shortKey->setCurrentIndex(shortKey->findText(QStringLiteral("~3")));
    // The three keys are held together in one value, so storing one must carry the other two over
    // unchanged.
    EXPECT_EQ(q.outputKeys().shortKey, Key::Tilde3);
    EXPECT_EQ(q.outputKeys().directKey, Key::F1);
    EXPECT_EQ(q.outputKeys().longKey, Key::Enter);
    // The page shown again shows the key chosen before.
    OutputPanelView again(q, &host);
    // A second page on the same switch stands for the user coming back: the choice is read from
    // the switch, as nothing is handed from one page to the other.
    EXPECT_EQ(again.chooser(OutputPanelView::ShortKey)->currentText(), QStringLiteral("~3"));
    // A change of the model moves the chooser.
    q.setOutputKeys({Key::F12, Key::Tab, Key::UpArrow});
    // Of the three keys just set, the third has to arrive in the long chooser and the first in the
    // direct one. Both differ from what was selected before.
    EXPECT_EQ(page.chooser(OutputPanelView::LongKey)->currentText(), QStringLiteral("[Up Arrow]"));
    EXPECT_EQ(page.chooser(OutputPanelView::DirectKey)->currentText(), QStringLiteral("F12"));
}

namespace {

// What font a text is expected in. Control marks buttons and boxes, whose font is not checked.
enum class Style { Headline, Callout, Plain, Control };
// One expected item of a page: its exact text and its style. Rows of these describe a page from
// top to bottom.
struct Shown {
    QString text;
    Style style;
};

// The visible label or button under `root` that shows exactly `text`.
QWidget* shownText(QWidget* root, const QString& text) {
    // findChildren searches the whole tree below root, so texts inside nested boxes and rows are
    // found too.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A hidden widget is passed over, also when only a container around it is hidden, so a
        // text counts as shown just when the user would see it.
        if (!w->isVisibleTo(root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == text)
            return w;
        // QAbstractButton covers push buttons, radio buttons and check boxes alike.
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text() == text)
            return w;
    }
    // Null means "not shown", which some checks want: the summary uses it to prove that a text has
    // gone.
    return nullptr;
}

// Lays `page` out and checks that it shows the texts, each exactly and in its style, row after row
// from the top, and within a row from left to right. A row starts below the top of the previous
// row's last item (items beside a taller neighbour are centred on it, so a row's first item may
// start lower than the neighbour beside it).
void expectTexts(QWidget& page, const std::vector<std::vector<Shown>>& rows, const char* where) {
    // A fixed size, so that word wrapping and positions do not depend on the size the page would
    // choose for itself.
    page.resize(460, 620);
    page.show();
    // Lets the pending show and layout events run; positions read before that could be those of a
    // page not yet laid out.
    QCoreApplication::processEvents();
    // Lower than any real position, so the first row and, through `left` below, the first item of
    // a row pass without a special case.
    int previousRowTop = INT_MIN;
    for (const auto& row : rows) {
        int lastTop = INT_MIN;
        int left = INT_MIN;
        for (const Shown& item : row) {
            QWidget* w = shownText(&page, item.text);
            // In a helper this ends only the helper: the remaining texts are skipped, but the
            // calling test goes on to its further checks.
            ASSERT_NE(w, nullptr) << where << ": \"" << item.text.toStdString() << "\" is not shown";
            const QPoint at = w->mapTo(&page, QPoint(0, 0));
            // Compared with the top of the previous row's last item: if that started at 40, each
            // item of this row has to start at 41 or lower. Two items wrongly side by side would
            // share a top and fail.
            EXPECT_GT(at.y(), previousRowTop) << where << ": " << item.text.toStdString();
            EXPECT_GT(at.x(), left) << where << ": " << item.text.toStdString();
            // The last pixel column the item covers. An item at 10 that is 100 wide ends on 109,
            // so its neighbour may start at 110, touching it but not overlapping.
            left = at.x() + w->width() - 1;
            lastTop = at.y();
            const QFont font = w->font();
            // Fonts are compared as a whole, so size, weight and family all have to agree with the
            // shared style; plain text has to keep the application's font.
            switch (item.style) {
            case Style::Headline:
                EXPECT_EQ(font, TextStyles::headline()) << where << ": " << item.text.toStdString();
                break;
            case Style::Callout:
                EXPECT_EQ(font, TextStyles::callout()) << where << ": " << item.text.toStdString();
                break;
            case Style::Plain:
                EXPECT_EQ(font, QApplication::font()) << where << ": " << item.text.toStdString();
                break;
            case Style::Control:
                break;
            }
        }
        // Taken over only after the whole row, so that items of one row are not measured against
        // each other from top to bottom.
        previousRowTop = lastTop;
    }
}

const Style H = Style::Headline, C = Style::Callout, P = Style::Plain, B = Style::Control;

} // namespace

namespace {

// One page as the wizard shows it when it comes to the page: the switch's state then, the page
// built on it, the texts it shows row after row with their styles, and what else its layout holds.
struct PageLook {
    const char* name;
    // Runs before the page exists. These are plain function pointers, so the lambdas in the table
    // cannot capture anything and get all they need as arguments.
    void (*setUp)(QuorvellaneSwitch& q);
    std::unique_ptr<QWidget> (*make)(QuorvellaneSwitch& q, FileChooser& files, AlertQueue& alerts);
    // A function and not a ready list, so the texts are built when the test runs and not while the
    // table is being initialised.
    std::vector<std::vector<Shown>> (*rows)();
    // Runs last, on the page already laid out, and may change the switch to check a further state.
    void (*alsoCheck)(QWidget& page, QuorvellaneSwitch& q);
};

// A failing case names its page.
void PrintTo(const PageLook& look, std::ostream* out) {
    *out << look.name;
}

// Fits pages that need only the switch to the common signature by ignoring the file chooser and
// the alert queue. No parent is passed, so the returned pointer is the page's owner.
template <typename Page> std::unique_ptr<QWidget> makePage(QuorvellaneSwitch& q, FileChooser&, AlertQueue&) {
    return std::make_unique<Page>(q);
}

// For pages with nothing further to check; the test calls this member without testing for null, so
// a table entry has to name a function.
void checkNothingElse(QWidget&, QuorvellaneSwitch&) {}

// Positions are mapped into the page's coordinates because a widget's own y is relative to its
// direct parent, and the widgets compared may have different parents.
int topOf(const QWidget* w, QWidget& page) {
    return w->mapTo(&page, QPoint(0, 0)).y();
}

// The summary's rows, each a label and its value but the first and the last.
std::vector<std::vector<Shown>> summaryRows() {
    // The values follow from the state set up for the summary: a clarity of 0.35 is shown ten
    // times as large, as 3.50, and a cutoff of 1.2 with two decimals, as 1.20s. Used twice, for
    // the texts and for the alignment of the labels.
    return std::vector<std::vector<Shown>>{
        {{QStringLiteral("You have configured your Quorvellane with the following parameters:"), C}},
        {{QStringLiteral("Mode:"), P}, {QStringLiteral("Long/short mode"), C}},
        {{QStringLiteral("Long/Short outputs:"), P},
         {QStringLiteral("Short output: ENABLED; Long output: ENABLED"), C}},
        {{QStringLiteral("Output:"), P}, {QStringLiteral("Both switch jacks"), C}},
        {{QStringLiteral("Clarity:"), P}, {QStringLiteral("3.50"), C}},
        {{QStringLiteral("Long/Short cutoff:"), P}, {QStringLiteral("1.20s"), C}},
        {{QStringLiteral("Writing data..."), P}}};
}

// One entry for each page; the test at the end runs once for every entry. A new page is covered by
// adding an entry with a name of its own.
const PageLook pageLooks[] = {
    {"Welcome", [](QuorvellaneSwitch&) {}, makePage<WelcomePanelView>,
     [] {
         return std::vector<std::vector<Shown>>{
             {{WelcomePanelView::titleText(), H}},
             {{QStringLiteral(
                   "This program will walk you through the steps of setting up your Quorvellane. You "
                   "can select your input options, output options, and calibration settings.\n\nTo "
                   "begin, plug the USB dongle into your computer. Next, ensure that your Quorvellane "
                   "is turned off. Put the Quorvellane in Configuration mode by holding down the "
                   "Pairing button before pressing the Power button to turn it on.\n\nOnce you see "
                   "the Quorvellane flash white, it will be in Configuration mode. Click Next to "
                   "continue."),
               P}}};
     },
     [](QWidget& page, QuorvellaneSwitch&) {
         // The row above takes the title from the page's own function and would accept any
         // wording, so the wording itself is pinned here.
         EXPECT_EQ(WelcomePanelView::titleText(), QStringLiteral("Welcome to the Quorvellane Setup Wizard!"));
         // The logo leads the row, level with the title.
         auto* logo = page.findChild<QLabel*>(QStringLiteral("logo"));
         ASSERT_NE(logo, nullptr);
         QWidget* title = shownText(&page, WelcomePanelView::titleText());
         EXPECT_LT(logo->mapTo(&page, QPoint(0, 0)).x() + logo->width(),
                   title->mapTo(&page, QPoint(0, 0)).x());
         EXPECT_LE(topOf(logo, page), topOf(title, page));
     }},
    {"Connect", [](QuorvellaneSwitch& q) { q.setConnectionState(CS::connected); },
     [](QuorvellaneSwitch& q, FileChooser& files, AlertQueue& alerts) -> std::unique_ptr<QWidget> {
         // This page also needs the chooser and the queue, so makePage does not fit. The lambda
         // spells out its return type because a function pointer needs an exact match, and
         // make_unique alone would give a pointer to the derived page.
         return std::make_unique<ConnectPanelView>(q, files, alerts);
     },
     [] {
         return std::vector<std::vector<Shown>>{
             {{QStringLiteral("It's time to connect to the Quorvellane."), H}},
             {{QStringLiteral("Connection successful. Press \"Next\" to continue."), C}},
             {{QStringLiteral("Load"), B},
              {QStringLiteral("If you have previously saved a configuration, you can load it here.\n"
                              "These settings will not be saved to the Quorvellane until the end."),
               P}}};
     },
     checkNothingElse},
    {"Mode",
     [](QuorvellaneSwitch& q) {
         q.setConnectionState(CS::connected);
         // Long/short mode, since the two output boxes listed at the end are hidden in direct
         // mode.
         q.setOutputMode(Mode::LongShort);
     },
     makePage<ModePanelView>,
     [] {
         // Texts are matched exactly, which keeps near twins apart: the label "Direct Mode: " has
         // a colon and a trailing space, while the radio button further down is plain "Direct
         // Mode".
         return std::vector<std::vector<Shown>>{
             {{QStringLiteral("The Quorvellane can operate in two modes:"), C}},
             {{QStringLiteral("Direct Mode: "), C}, {QStringLiteral("control one output with a hum"), P}},
             {{QStringLiteral("Long/Short Mode:"), C},
              {QStringLiteral("control two outputs with a short hum or a long hum"), P}},
             {{QStringLiteral("Which mode would you like?"), P}},
             {{QStringLiteral("Direct Mode"), B}},
             {{QStringLiteral("Long/Short Mode"), B}},
             {{QStringLiteral("Enable short output"), B}},
             {{QStringLiteral("Enable long output"), B}}};
     },
     checkNothingElse},
    {"Output",
     [](QuorvellaneSwitch& q) {
         q.setConnectionState(CS::connected);
         q.setOutputMode(Mode::Direct);
         // A keyboard in direct mode gives the single keystroke chooser and the explanation of the
         // "~" keys; with Switch output neither would show.
         q.setOutputPath(Path::USBKeyboard);
     },
     makePage<OutputPanelView>,
     // The keystrokes stand below the choice of output, not level with one of its rows.
     [] {
         return std::vector<std::vector<Shown>>{
             {{QStringLiteral("What output would you like the Quorvellane to trigger?"), C}},
             {{QStringLiteral("Switch Output"), B}},
             {{QStringLiteral("USB Keyboard"), B}},
             {{QStringLiteral("Bluetooth Keyboard"), B}},
             {{QStringLiteral("Keystroke"), P}},
             {{OutputPanelView::tildeText(), P}}};
     },
     [](QWidget& shown, QuorvellaneSwitch& q) {
         // The cast is valid because this entry's own make function built the page as this type;
         // an entry copied for another page has to change both together.
         auto& page = static_cast<OutputPanelView&>(shown);
         // In long/short mode the two choosers stand one above the other, each beside its label,
         // below the last output.
         q.setOutputMode(Mode::LongShort);
         q.setShortEnabled(true);
         q.setLongEnabled(true);
         // Showing other choosers only marks the layout as out of date, and Qt would redo it on a
         // later event. This redoes it at once, so the positions read below are the new ones.
         page.layout()->activate();
         const QWidget* shortKey = page.chooser(OutputPanelView::ShortKey);
         const QWidget* longKey = page.chooser(OutputPanelView::LongKey);
         const int shortTop = topOf(shortKey, page);
         // The + 1 allows the two to touch: a short chooser at 200 that is 24 high ends at 224,
         // and a long one starting at 224 passes while 223 would overlap and fail.
         EXPECT_LT(shortTop + shortKey->height(), topOf(longKey, page) + 1);
         const QWidget* bluetooth = page.pathButton(Path::BTKeyboard);
         EXPECT_GT(shortTop, bluetooth->mapTo(&page, QPoint(0, bluetooth->height())).y());
         for (auto which : {OutputPanelView::ShortKey, OutputPanelView::LongKey}) {
             const QWidget* label = page.chooserLabel(which);
             const QWidget* chooser = page.chooser(which);
             EXPECT_GT(chooser->mapTo(&page, QPoint(0, 0)).x(),
                       label->mapTo(&page, QPoint(label->width(), 0)).x());
             // The centres are compared and not the tops, since label and chooser may differ in
             // height; halving odd heights rounds, hence the 2 pixels of tolerance.
             EXPECT_NEAR(chooser->mapTo(&page, QPoint(0, chooser->height() / 2)).y(),
                         label->mapTo(&page, QPoint(0, label->height() / 2)).y(), 2.0)
                 << "a label stands level with its chooser";
             EXPECT_EQ(chooser->height(), chooser->sizeHint().height()) << "a chooser is not stretched";
         }
     }},
    {"Calibration",
     // Connected, both outputs on.
     [](QuorvellaneSwitch& q) {
         q.setConnectionState(CS::connected);
         q.setOutputPath(Path::USBKeyboard);
         q.setShortEnabled(true);
         q.setLongEnabled(true);
         q.setOutputMode(Mode::LongShort);
         // Chosen to give recognisable texts: 0.35 appears on the page as "3.50", and the cutoff
         // of 1.2 as "1.20s".
         q.setClarity(0.35f);
         q.setCutoff(1.2f);
     },
     makePage<CalibrationPanelView>,
     [] {
         // SHORT and LONG are separate rows, so LONG has to start lower than SHORT; within one row
         // they would have to stand side by side.
         return std::vector<std::vector<Shown>>{
             {{QStringLiteral("It's time to calibrate your Quorvellane"), C}},
             {{QStringLiteral(
                   "Please place the device on the user's neck, aligning the sensor to their vocal "
                   "cords."),
               P}},
             {{QStringLiteral("Clarity:"), C},
              {QStringLiteral("Adjust the slider to set the clarity threshold. Hums with a clarity level "
                              "higher than the threshold will activate an output.\nPress \"Show Clarity\" "
                              "and hum to see the clarity of the user's hums."),
               P}},
             {{QStringLiteral("Show Clarity"), B}, {QStringLiteral("3.50"), P}},
             {{QStringLiteral("Duration:"), C},
              {QStringLiteral("Adjust the slider to set the cutoff time between short and long hums.\nPress "
                              "\"Show Duration\", then hum and wait. The bar will then show the duration of "
                              "the last hum after you stop humming."),
               P}},
             {{QStringLiteral("Show Duration"), B}, {QStringLiteral("1.20s"), P}},
             {{QStringLiteral("SHORT"), P}},
             {{QStringLiteral("LONG"), P}}};
     },
     [](QWidget& shown, QuorvellaneSwitch&) {
         auto& page = static_cast<CalibrationPanelView&>(shown);
         // Each slider stands above its bar.
         EXPECT_LT(topOf(page.claritySlider(), page), topOf(page.clarityBar(), page));
         // Only the order from top to bottom is fixed, not the distance, so spacing can change
         // freely.
         EXPECT_LT(topOf(page.cutoffSlider(), page), topOf(page.durationBar(), page));
         EXPECT_EQ(page.clarityBar()->height(), 10);
         EXPECT_EQ(page.clarityBar()->backgroundColor(), TextStyles::lightGrey());
         EXPECT_EQ(page.clarityBar()->foregroundColor(), TextStyles::blue());
     }},
    {"Summary",
     // Connected, both outputs on, calibrated, and writing.
     [](QuorvellaneSwitch& q) {
         q.setConnectionState(CS::connected);
         q.setLongEnabled(true);
         q.setClarity(0.35f);
         q.setCutoff(1.2f);
         q.setOutputMode(Mode::LongShort);
         q.setShortEnabled(true);
         q.setOutputPath(Path::Switch);
         // The state changes to writing before the page is built, so the page has to show "Writing
         // data..." from the start and not just when a change is signalled.
         q.setConnectionState(CS::writing);
     },
     makePage<SummaryPanelView>, summaryRows,
     [](QWidget& shown, QuorvellaneSwitch& q) {
         auto& page = static_cast<SummaryPanelView&>(shown);
         // The labels end on one vertical line.
         const std::vector<std::vector<Shown>> rows = summaryRows();
         // -1 means that no label has been measured yet, so the first one only sets the edge for
         // the next.
         int rightEdge = -1;
         // Leaves out the heading and the writing line, which have no value beside them: of the
         // seven rows, 1 to 5 are compared.
         for (size_t i = 1; i + 1 < rows.size(); ++i) {
             QWidget* label = shownText(&page, rows[i][0].text);
             const int edge = label->mapTo(&page, QPoint(label->width(), 0)).x();
             if (rightEdge >= 0) {
                 EXPECT_EQ(edge, rightEdge) << rows[i][0].text.toStdString();
             }
             // Each label is compared with the one before it, which is enough to put them all on
             // one line.
             rightEdge = edge;
         }
         // The bar has to start at least 30 pixels below the top of the writing box: with the box
         // at 400, a bar at 430 passes and one at 429 fails.
         EXPECT_LT(topOf(page.writingBox(), page) + 30, topOf(page.writeBar(), page) + 1);
         // The end of a write as the page sees it: the state returns to connected and the saved
         // flag is set. The success text must then replace the writing text, not join it.
         q.setConnectionState(CS::connected);
         q.setJustSaved(true);
         EXPECT_NE(shownText(&page, QStringLiteral(
                                        "Settings successfully written. Please restart your Quorvellane.")),
                   nullptr);
         EXPECT_EQ(shownText(&page, QStringLiteral("Writing data...")), nullptr);
     }},
};

// Joins the shared fixture with a parameter, so each page in the table gets a fresh switch,
// chooser and alert queue.
class PageShows : public PageTest, public ::testing::WithParamInterface<PageLook> {};

} // namespace

// Every page shows its texts in order and in their styles, in the state the wizard is in when it
// comes to the page.
TEST_P(PageShows, ItsTextsInOrderAndInTheirStyles) {
    const PageLook& look = GetParam();
    // The order matters: the state is set first and the page built on it, so a page that only
    // followed later changes and ignored the present values would fail.
    look.setUp(q);
    // A local of the test body, so the page is destroyed before the fixture's switch, chooser and
    // queue that it was built on.
    const std::unique_ptr<QWidget> page = look.make(q, files, alerts);
    expectTexts(*page, look.rows(), look.name);
    // After the texts, because some of these checks change the switch and with it what the page
    // shows.
    look.alsoCheck(*page, q);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageShows, ::testing::ValuesIn(pageLooks),
                         [](const ::testing::TestParamInfo<PageLook>& info) {
                             // The name becomes part of the test's name, so googletest needs it to
                             // be unique in the table and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });
