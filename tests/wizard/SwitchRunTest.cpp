// Whole runs by switch alone: one switch (Space) with the highlight moving by itself, and two
// switches (Space moves, Enter selects). No other key, no mouse event: every page, a slider set
// to a chosen value, keys chosen from the list, both questions answered, the device programmed
// and the settings file saved in Documents. The scanner runs on the test's clock.
#include "DocumentsFiles.h"
#include "ScanRunSupport.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "RunChecks.h"
#include "ScaledSlider.h"
#include "ScanChoices.h"
#include "SwitchDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// The user's folders in a place of the test's own: the settings store, the data folder and
// Documents.
class SwitchRunTest : public WizardTest, public ::testing::WithParamInterface<ScanMethod> {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        folders = std::make_unique<OwnUserFolders>();
        ASSERT_TRUE(folders->isValid());
    }
    void TearDown() override {
        WizardTest::TearDown();
        folders.reset();
    }

    // Starts the wizard with scanning by `method` on the test's clock.
    void launchScanning(ScanMethod method) {
        launch();
        driver = SwitchDriver::startScanning(c(), method);
    }

    bool select(QWidget* target) {
        if (!target)
            return false;
        return GetParam() == ScanMethod::oneSwitch ? driver->selectWithOneSwitch(target)
                                                   : driver->selectWithTwoSwitches(target);
    }
    bool selectLabelled(const QString& text) {
        driver->settle();
        return select(SwitchDriver::itemLabelled(c().scanner(), text));
    }
    // Until `condition` holds, on real time (the device's answers), with the scanner's clock still.
    bool until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const bool held = WizardDriver::waitFor(condition, timeoutMs);
        driver->settle();
        return held;
    }

    ScanRunSteps steps() {
        return ScanRunSteps{c(), q(), [this](QWidget* w) { return select(w); }, [this] { driver->settle(); }};
    }

    std::unique_ptr<OwnUserFolders> folders;
    std::unique_ptr<SwitchDriver> driver;
};

TEST_P(SwitchRunTest, FromWelcomeToAProgrammedDeviceAndAFileInDocuments) {
    launchScanning(GetParam());
    // Welcome: scanning starts at Next.
    EXPECT_EQ(c().scanner().highlighted(), c().button(ButtonOptions::Next));
    ASSERT_TRUE(select(c().button(ButtonOptions::Next)));
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    ASSERT_TRUE(until([&] {
        return q().connectionState() == ConnectionStatus::connected && !c().connection().attemptRunning() &&
               c().button(ButtonOptions::Next)->isVisible();
    }));
    ScanRunSteps run = steps();
    ASSERT_NO_FATAL_FAILURE(run.toCalibration());

    // Calibration: the threshold 1.3 higher (Higher once, Finer, Higher three times), Done.
    auto* cal = page<CalibrationPanelView>();
    ASSERT_NE(cal, nullptr);
    const double before = cal->claritySlider()->scaledValue();
    ASSERT_LE(before, 7.0);
    ASSERT_TRUE(select(cal->claritySlider()));
    ASSERT_TRUE(c().scanChoices()->isOffered());
    ASSERT_TRUE(selectLabelled(QStringLiteral("Higher")));
    ASSERT_TRUE(selectLabelled(QStringLiteral("Finer")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(selectLabelled(QStringLiteral("Higher")));
    // The larger steps again: one Higher and one Lower of 1.0 leave the value where it is.
    ASSERT_TRUE(selectLabelled(QStringLiteral("Coarser")));
    ASSERT_TRUE(selectLabelled(QStringLiteral("Higher")));
    EXPECT_NEAR(cal->claritySlider()->scaledValue(), before + 2.3, 1e-9);
    ASSERT_TRUE(selectLabelled(QStringLiteral("Lower")));
    ASSERT_TRUE(selectLabelled(QStringLiteral("Done")));
    EXPECT_FALSE(c().scanChoices()->isOffered());
    EXPECT_NEAR(cal->claritySlider()->scaledValue(), before + 1.3, 1e-9);
    EXPECT_NEAR(q().clarity(), (before + 1.3) / 10.0, 1e-6);
    ASSERT_TRUE(select(c().button(ButtonOptions::Next)));

    // Summary: Save, "Save Settings?" (scanned from No), then the file into Documents.
    ASSERT_NO_FATAL_FAILURE(run.saveToDocuments(*device, folders->documents()));
    EXPECT_EQ(files.saveQuestions, 0);
    ASSERT_NO_FATAL_FAILURE(run.closeProgram(*delegate));
}

INSTANTIATE_TEST_SUITE_P(Methods, SwitchRunTest, ::testing::Values(ScanMethod::oneSwitch, ScanMethod::twoSwitches),
                         [](const auto& info) {
                             return std::string(info.param == ScanMethod::oneSwitch ? "OneSwitch" : "TwoSwitches");
                         });

} // namespace
