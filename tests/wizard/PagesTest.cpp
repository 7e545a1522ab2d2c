// The pages' texts, bindings and visibility rules, each page on its own against a switch that
// talks to no device.
#include "AlertQueue.h"
#include "ConnectPanelView.h"
#include "FakeFileChooser.h"
#include "LogCapture.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "ProgressBar.h"
#include "WizardDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using CS = QuorvellaneSwitch::ConnectionStatus;
using Mode = QuorvellaneSwitch::OutputMode;
using Path = QuorvellaneSwitch::OutputPath;
using Key = QuorvellaneSwitch::OutputKey;

class PageTest : public ::testing::Test {
protected:
    QWidget host;
    AlertQueue alerts{&host};
    FakeFileChooser files;
    QuorvellaneSwitch q;
    LogCapture log;
    QTemporaryDir dir;
};

TEST_F(PageTest, ConnectPageFollowsTheConnectionState) {
    ConnectPanelView page(q, files, alerts, &host);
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
        {CS::error, "Unknown Error. Please quit and restart this program.", false, false},
    };
    for (const auto& row : rows) {
        q.setConnectionState(row.state);
        EXPECT_EQ(page.statusLabel()->text().toStdString(), row.status);
        EXPECT_EQ(ConnectPanelView::statusText(row.state).toStdString(), row.status);
        EXPECT_EQ(page.progressBar()->isVisibleTo(&page), row.bar) << row.status;
        EXPECT_EQ(page.loadRow()->isVisibleTo(&page), row.load) << row.status;
    }
    q.setConnectionState(CS::connecting);
    q.setReadWriteProgress(3);
    EXPECT_EQ(page.progressBar()->value(), 3.0);
    EXPECT_EQ(page.progressBar()->maxValue(), 6.0);
    EXPECT_DOUBLE_EQ(page.progressBar()->targetFraction(), 0.5);
}

TEST_F(PageTest, LoadTakesTheFileOverAndShowsNothing) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    q.setOutputPath(Path::BTKeyboard);
    q.setClarity(0.8f);
    const QString path = dir.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(q.writeXML(path));
    q.setOutputPath(Path::Switch);
    q.setClarity(0.2f);
    files.answerWith(path);
    page.loadButton()->click();
    EXPECT_TRUE(log.contains("Load pressed"));
    EXPECT_EQ(files.openQuestions, 1);
    EXPECT_EQ(q.outputPath(), Path::BTKeyboard);
    EXPECT_FLOAT_EQ(q.clarity(), 0.8f);
    EXPECT_FALSE(page.showingAlert());
    EXPECT_EQ(alerts.currentBox(), nullptr);
}

TEST_F(PageTest, CancellingTheOpenDialogLoadsNothing) {
    q.setConnectionState(CS::connected);
    ConnectPanelView page(q, files, alerts, &host);
    q.setClarity(0.3f);
    files.answerWith(std::nullopt);
    page.loadButton()->click();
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
    broken.write("<VibrationSwitch outputPath=");
    broken.close();
    q.setClarity(0.3f);
    files.answerWith(path);
    page.loadButton()->click();
    ASSERT_TRUE(q.lastError().has_value());
    const QString reason = QString::fromStdString(*q.lastError());
    EXPECT_TRUE(page.showingAlert());
    EXPECT_EQ(page.alertTitle(), QStringLiteral("Could Not Load XML File"));
    EXPECT_EQ(page.alertMessage(), reason + QStringLiteral("\n\nSettings from the file were NOT loaded."));
    EXPECT_TRUE(log.contains("Could not read XML: " + reason.toStdString()));
    EXPECT_FLOAT_EQ(q.clarity(), 0.3f);
    QMessageBox* box = alerts.currentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Could Not Load XML File"));
    EXPECT_EQ(box->informativeText(), page.alertMessage());
    ASSERT_EQ(box->buttons().size(), 1);
    WizardDriver::answer(box, QStringLiteral("OK"));
    EXPECT_FALSE(page.showingAlert());
}

TEST_F(PageTest, ALoadFailureWithoutAReasonUsesTheFallbackTexts) {
    ConnectPanelView page(q, files, alerts, &host);
    for (const std::optional<std::string>& reason :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        log.clear();
        page.reportLoadResult(false, reason);
        EXPECT_EQ(page.alertMessage(),
                  QStringLiteral("An unknown error occurred\n\nSettings from the file were NOT loaded."));
        EXPECT_TRUE(log.contains("Could not read XML: Something weird happened"));
    }
    // Both alerts were raised; the second waits for the first.
    EXPECT_EQ(alerts.pendingCount(), 1);
}

TEST_F(PageTest, ModePageBindsTheModeAndTheOutputs) {
    ModePanelView page(q, &host);
    EXPECT_TRUE(page.directButton()->isChecked());
    EXPECT_FALSE(page.outputsBox()->isVisibleTo(&page));
    page.longShortButton()->click();
    EXPECT_EQ(q.outputMode(), Mode::LongShort);
    ASSERT_TRUE(page.outputsBox()->isVisibleTo(&page));
    EXPECT_FALSE(page.shortBox()->isChecked()); // the current values: short off, long on
    EXPECT_TRUE(page.longBox()->isChecked());
    page.shortBox()->click();
    page.longBox()->click();
    EXPECT_TRUE(q.shortEnabled());
    EXPECT_FALSE(q.longEnabled());
    page.directButton()->click();
    EXPECT_EQ(q.outputMode(), Mode::Direct);
    EXPECT_FALSE(page.outputsBox()->isVisibleTo(&page));
    EXPECT_TRUE(q.shortEnabled()); // hidden, kept
    EXPECT_FALSE(q.longEnabled());
    // And from the model back to the page.
    q.setOutputMode(Mode::LongShort);
    q.setLongEnabled(true);
    EXPECT_TRUE(page.longShortButton()->isChecked());
    EXPECT_TRUE(page.longBox()->isChecked());
    EXPECT_EQ(page.shortBox()->text(), QStringLiteral("Enable short output"));
    EXPECT_EQ(page.longBox()->text(), QStringLiteral("Enable long output"));
}

TEST_F(PageTest, OutputPageShowsTheChoosersOfThePathAndMode) {
    OutputPanelView page(q, &host);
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
    page.pathButton(Path::BTKeyboard)->click();
    EXPECT_EQ(q.outputPath(), Path::BTKeyboard);
}

TEST_F(PageTest, ChoosersListEveryKeyAndStoreOneMemberOfTheKeys) {
    OutputPanelView page(q, &host);
    QComboBox* shortKey = page.chooser(OutputPanelView::ShortKey);
    const auto& order = QuorvellaneSwitch::keyDisplayOrder();
    ASSERT_EQ(shortKey->count(), static_cast<int>(order.size()));
    for (int i = 0; i < shortKey->count(); ++i)
        EXPECT_EQ(shortKey->itemText(i).toStdString(), QuorvellaneSwitch::keyDisplayString(order[i]));
    EXPECT_EQ(shortKey->currentText(), QStringLiteral("Space"));
    EXPECT_EQ(page.chooser(OutputPanelView::DirectKey)->currentText(), QStringLiteral("F1"));
    shortKey->setCurrentIndex(shortKey->findText(QStringLiteral("~3")));
    EXPECT_EQ(q.outputKeys().shortKey, Key::Tilde3);
    EXPECT_EQ(q.outputKeys().directKey, Key::F1);
    EXPECT_EQ(q.outputKeys().longKey, Key::Enter);
    // The page shown again shows the key chosen before.
    OutputPanelView again(q, &host);
    EXPECT_EQ(again.chooser(OutputPanelView::ShortKey)->currentText(), QStringLiteral("~3"));
    // A change of the model moves the chooser.
    q.setOutputKeys({Key::F12, Key::Tab, Key::UpArrow});
    EXPECT_EQ(page.chooser(OutputPanelView::LongKey)->currentText(), QStringLiteral("[Up Arrow]"));
    EXPECT_EQ(page.chooser(OutputPanelView::DirectKey)->currentText(), QStringLiteral("F12"));
}

TEST(ProgressBarView, FillIsClampedAtTheMaximumAndEasesIn) {
    ProgressBar bar(0, 3, true, QColor(245, 245, 245), Qt::blue);
    bar.resize(200, 10);
    EXPECT_EQ(bar.height(), 10);
    EXPECT_EQ(bar.shownFraction(), 0.0);
    bar.setValue(4.0); // above the maximum
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 1.0);
    EXPECT_TRUE(bar.isAnimating());
    WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 2000);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 200.0); // fills exactly, no more
    bar.setValue(1.5);
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 0.5);
    WizardDriver::waitFor([&] { return !bar.isAnimating(); }, 2000);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 100.0);
    bar.setValue(-1);
    EXPECT_DOUBLE_EQ(bar.targetFraction(), 0.0);
    ProgressBar empty(5, 0, true, Qt::gray, Qt::green);
    EXPECT_DOUBLE_EQ(empty.targetFraction(), 0.0); // no maximum: nothing to fill
}

TEST(ProgressBarView, AnEaseInMovesSlowlyFirst) {
    ProgressBar bar(0, 1, true, Qt::gray, Qt::green);
    bar.resize(100, 10);
    bar.setValue(1.0);
    // Halfway through an ease-in (t²) the fill has covered a quarter of the way.
    auto* anim = bar.findChild<QVariantAnimation*>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->easingCurve().type(), QEasingCurve::InQuad);
    anim->setCurrentTime(anim->duration() / 2);
    EXPECT_NEAR(bar.shownFraction(), 0.25, 0.01);
}
