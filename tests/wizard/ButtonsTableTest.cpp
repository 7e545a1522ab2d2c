// The button row of every page in every state: pure functions of the switch, checked without
// drawing anything.
#include "ButtonOptions.h"
#include "CalibrationPanelView.h"
#include "ConnectPanelView.h"
#include "ContainerView.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "SummaryPanelView.h"
#include "WelcomePanelView.h"
#include "WizardPages.h"

#include <gtest/gtest.h>

#include <functional>

using CS = QuorvellaneSwitch::ConnectionStatus;
using PS = QuorvellaneSwitch::PollingState;
using Mode = QuorvellaneSwitch::OutputMode;

namespace {

const ButtonOptions Cancel = ButtonOptions::Cancel, Back = ButtonOptions::Back, Next = ButtonOptions::Next,
                    Save = ButtonOptions::Save, Close = ButtonOptions::Close, None{};

struct Case {
    const char* name;
    wizardState page;
    std::function<void(QuorvellaneSwitch&)> setUp;
    ButtonOptions expected;
};

std::vector<Case> cases() {
    auto state = [](CS s) { return [s](QuorvellaneSwitch& q) { q.setConnectionState(s); }; };
    auto mode = [](Mode m, bool shortOn, bool longOn) {
        return [=](QuorvellaneSwitch& q) {
            q.setOutputMode(m);
            q.setShortEnabled(shortOn);
            q.setLongEnabled(longOn);
        };
    };
    auto polling = [](PS p) { return [p](QuorvellaneSwitch& q) { q.setPollingState(p); }; };
    auto summary = [](CS s, bool saved) {
        return [=](QuorvellaneSwitch& q) {
            q.setConnectionState(s);
            q.setJustSaved(saved);
        };
    };
    return {
        {"welcome idle", wizardState::Welcome, state(CS::idle), Next | Close},
        {"welcome connected", wizardState::Welcome, state(CS::connected), Next | Close},
        {"welcome error", wizardState::Welcome, state(CS::error), Next | Close},
        {"connect idle", wizardState::Connect, state(CS::idle), Back | Close},
        {"connect connecting", wizardState::Connect, state(CS::connecting), Cancel},
        {"connect connected", wizardState::Connect, state(CS::connected), Cancel | Back | Next},
        {"connect disconnected", wizardState::Connect, state(CS::disconnected),
         Back | ButtonOptions::TryAgain | Close},
        {"connect writing", wizardState::Connect, state(CS::writing), Close},
        {"connect error", wizardState::Connect, state(CS::error), Back | ButtonOptions::TryAgain | Close},
        {"mode direct, no outputs", wizardState::Mode, mode(Mode::Direct, false, false),
         Cancel | Back | Next},
        {"mode direct", wizardState::Mode, mode(Mode::Direct, false, true), Cancel | Back | Next},
        {"mode long/short, short only", wizardState::Mode, mode(Mode::LongShort, true, false),
         Cancel | Back | Next},
        {"mode long/short, long only", wizardState::Mode, mode(Mode::LongShort, false, true),
         Cancel | Back | Next},
        {"mode long/short, both", wizardState::Mode, mode(Mode::LongShort, true, true), Cancel | Back | Next},
        {"mode long/short, none", wizardState::Mode, mode(Mode::LongShort, false, false), Cancel | Back},
        {"output direct", wizardState::Output, mode(Mode::Direct, false, false), Cancel | Back | Next},
        {"output long/short none", wizardState::Output, mode(Mode::LongShort, false, false),
         Cancel | Back | Next},
        {"output while writing", wizardState::Output, state(CS::writing), Cancel | Back | Next},
        {"calibration none", wizardState::Calibration, polling(PS::none), Cancel | Back | Next},
        {"calibration clarity", wizardState::Calibration, polling(PS::clarity), None},
        {"calibration duration", wizardState::Calibration, polling(PS::duration), None},
        {"summary connected", wizardState::Summary, summary(CS::connected, false), Cancel | Back | Save},
        {"summary error", wizardState::Summary, summary(CS::error, false), Cancel | Back | Save},
        {"summary writing", wizardState::Summary, summary(CS::writing, false), Cancel},
        {"summary writing beats justSaved", wizardState::Summary, summary(CS::writing, true), Cancel},
        {"summary just saved", wizardState::Summary, summary(CS::connected, true), Back | Close},
    };
}

} // namespace

TEST(ButtonsTable, EveryPageAndStateGivesTheRowOfTheTable) {
    for (const Case& tc : cases()) {
        QuorvellaneSwitch q;
        tc.setUp(q);
        EXPECT_EQ(ContainerView::buttons(tc.page, q), tc.expected)
            << tc.name << ": got " << ContainerView::buttons(tc.page, q).describe().toStdString() << ", want "
            << tc.expected.describe().toStdString();
    }
}

TEST(ButtonsTable, ContainerDispatchesToThePagesOwnQuery) {
    QuorvellaneSwitch q;
    q.setConnectionState(CS::connected);
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(false);
    q.setLongEnabled(false);
    q.setPollingState(PS::duration);
    EXPECT_EQ(ContainerView::buttons(wizardState::Welcome, q), WelcomePanelView::buttons(q));
    EXPECT_EQ(ContainerView::buttons(wizardState::Connect, q), ConnectPanelView::buttons(q));
    EXPECT_EQ(ContainerView::buttons(wizardState::Mode, q), ModePanelView::buttons(q));
    EXPECT_EQ(ContainerView::buttons(wizardState::Output, q), OutputPanelView::buttons(q));
    EXPECT_EQ(ContainerView::buttons(wizardState::Calibration, q), CalibrationPanelView::buttons(q));
    EXPECT_EQ(ContainerView::buttons(wizardState::Summary, q), SummaryPanelView::buttons(q));
    EXPECT_EQ(ModePanelView::buttons(q), Cancel | Back);
    EXPECT_TRUE(CalibrationPanelView::buttons(q).isEmpty());
}

TEST(ButtonOptionsSet, MembersHaveTheirBitValuesAndLabels) {
    const struct {
        ButtonOptions member;
        int64_t raw;
        const char* label;
    } members[] = {// in row order
                   {Cancel, 1, "Cancel"},
                   {Back, 2, "Back"},
                   {Next, 4, "Next"},
                   {Save, 8, "Save"},
                   {ButtonOptions::TryAgain, 32, "Try again"},
                   {Close, 16, "Close"}};
    for (const auto& m : members) {
        EXPECT_EQ(m.member.rawValue(), m.raw);
        EXPECT_EQ(ButtonOptions::label(m.member).toStdString(), m.label);
    }
    ASSERT_EQ(ButtonOptions::rowOrder().size(), std::size(members));
    for (size_t i = 0; i < std::size(members); ++i)
        EXPECT_EQ(ButtonOptions::rowOrder()[i], members[i].member);
}

TEST(ButtonOptionsSet, SetOperations) {
    ButtonOptions set = Cancel | Next;
    EXPECT_EQ(set.rawValue(), 5);
    EXPECT_TRUE(set.contains(Cancel));
    EXPECT_TRUE(set.contains(Cancel | Next));
    EXPECT_FALSE(set.contains(Back));
    EXPECT_FALSE(set.contains(Cancel | Back));
    EXPECT_FALSE(set.contains(None));
    set.insert(Save);
    EXPECT_EQ(set, Cancel | Next | Save);
    set.remove(Next);
    EXPECT_EQ(set, Cancel | Save);
    set.remove(Close); // not a member: nothing changes
    EXPECT_EQ(set, Cancel | Save);
    EXPECT_EQ(set.intersect(Save | Close), Save);
    EXPECT_EQ((Cancel | Back).unite(Back | Close), Cancel | Back | Close);
    EXPECT_TRUE((Cancel & Back).isEmpty());
    EXPECT_EQ(ButtonOptions(int64_t{1} << 40).rawValue(), int64_t{1} << 40); // 64 bits wide
    EXPECT_EQ((Close | Cancel | Save).describe().toStdString(), "Cancel, Save, Close");
}

TEST(WizardStates, OrderRawValuesAndLabels) {
    const char* labels[] = {"Welcome", "Connect", "Mode", "Output", "Calibration", "Summary"};
    const std::vector<wizardState> states = WizardPages::states();
    ASSERT_EQ(states.size(), std::size(labels));
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(WizardState::rawValue(states[i]), static_cast<int>(i));
        EXPECT_EQ(WizardState::label(states[i]).toStdString(), labels[i]);
        EXPECT_EQ(WizardPages::indexOf(states[i]), static_cast<int>(i));
    }
    EXPECT_EQ(WizardPages::before(wizardState::Welcome), nullptr);
    EXPECT_EQ(WizardPages::after(wizardState::Summary), nullptr);
    EXPECT_EQ(WizardPages::after(wizardState::Welcome)->state(), wizardState::Connect);
    EXPECT_EQ(WizardPages::before(wizardState::Summary)->state(), wizardState::Calibration);
}
