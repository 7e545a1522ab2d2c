// The button row of every page in every state: pure functions of the switch, and the row the
// container shows for the page registered for each.
#include "ButtonOptions.h"
#include "ContainerView.h"
#include "FakeFileChooser.h"
#include "QuorvellanePanelView.h"
#include "WizardPages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using CS = QuorvellaneSwitch::ConnectionStatus;
using PS = QuorvellaneSwitch::PollingState;
using Mode = QuorvellaneSwitch::OutputMode;

namespace {

// Aliases keep the table's rows short. `None` is the default-constructed set, which the table
// expects for a row without buttons.
const ButtonOptions Cancel = ButtonOptions::Cancel, Back = ButtonOptions::Back, Next = ButtonOptions::Next,
                    Save = ButtonOptions::Save, Close = ButtonOptions::Close, None{};

// `setUp` states only what the case is about. The rest is whatever the switch already holds: a new
// switch's defaults in the first test, a connected switch after the walk in the second. The
// expected row has to hold from both starting points.
struct Case {
    const char* name;
    wizardState page;
    std::function<void(QuorvellaneSwitch&)> setUp;
    ButtonOptions expected;
};

std::vector<Case> cases() {
    // The setters capture by value because they are stored in the table and run after these helper
    // lambdas and `cases()` have returned; a reference to `s` would dangle by then.
    auto state = [](CS s) { return [s](QuorvellaneSwitch& q) { q.setConnectionState(s); }; };
    auto mode = [](Mode m, bool shortOn, bool longOn) {
        return [=](QuorvellaneSwitch& q) {
            q.setOutputMode(m);
            q.setShortEnabled(shortOn);
            q.setLongEnabled(longOn);
        };
    };
    auto polling = [](PS p) { return [p](QuorvellaneSwitch& q) { q.setPollingState(p); }; };
    // Sets both inputs, so that a case can put them in conflict: writing with `saved` true expects
    // `Cancel` alone, not the `Back | Close` of a finished save.
    auto summary = [](CS s, bool saved) {
        return [=](QuorvellaneSwitch& q) {
            q.setConnectionState(s);
            q.setJustSaved(saved);
        };
    };
    // On the mode page `Next` is missing only for long/short with both outputs off; direct mode
    // keeps it with the same two flags off. The output page offers `Next` even for that long/short
    // combination.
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

// The members whose buttons the container's row shows now.
ButtonOptions shownMembers(const ContainerView& view) {
    ButtonOptions shown;
    // Only members in `rowOrder()` are looked at, so a button left out of that list would go
    // unnoticed here. `isHidden()` reads the button's own flag; `isVisible()` would also be false
    // for every button while the container itself is not shown, as in the registry test.
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (!view.button(member)->isHidden())
            shown.insert(member);
    return shown;
}

} // namespace

TEST(ButtonsTable, EveryPageAndStateGivesTheRowOfTheTable) {
    for (const Case& tc : cases()) {
        // A new switch for each case, so no state carries over from the row before.
        QuorvellaneSwitch q;
        tc.setUp(q);
        // `EXPECT` rather than `ASSERT`, so one wrong row does not keep the later ones from being
        // checked.
        EXPECT_EQ(ContainerView::buttons(tc.page, q), tc.expected)
            << tc.name << ": got " << ContainerView::buttons(tc.page, q).describe().toStdString() << ", want "
            << tc.expected.describe().toStdString();
    }
}

// Each case on a container of its own: Next walks the registered pages in their order up to the
// case's page, the switch then takes the case's state, and the row shows the buttons of the table,
// which are the ones the registered page declares.
TEST(PageRegistry, TheRowShowsTheButtonsOfTheRegisteredPageOnScreen) {
    const std::vector<WizardPage>& pages = WizardPages::all();
    for (const Case& tc : cases()) {
        // Names the case in every failure below. A failed `ASSERT` ends the whole test, and the
        // cases after it do not run.
        SCOPED_TRACE(tc.name);
        QuorvellaneSwitch q;
        q.setConnectionState(CS::connected); // Next from the welcome page then starts no attempt
        // Declared before the view, which is given its address: locals are destroyed in reverse
        // order, so the view goes first.
        FakeFileChooser files;
        ContainerView view(q, &files);
        // `at` stays the index of the page on screen. The bound stops the walk at the last page,
        // so a page missing from the list fails the assertion after the loop instead of looping
        // forever. For the mode page, third in the list, the walk is two presses and ends with
        // `at` 2.
        size_t at = 0;
        while (view.currentState() != tc.page && at + 1 < pages.size()) {
            view.nextButtonPressed();
            ++at;
            ASSERT_EQ(view.currentState(), pages[at].state()) << "Next follows the list";
        }
        ASSERT_EQ(view.currentState(), tc.page) << "the page is registered";
        // Applied only after the walk, since some cases set states whose row has no `Next`.
        // Nothing refreshes the view or runs the event loop before the checks, so the row must
        // follow the switch's setters directly.
        tc.setUp(q);
        EXPECT_EQ(shownMembers(view), tc.expected) << "got " << shownMembers(view).describe().toStdString()
                                                   << ", want " << tc.expected.describe().toStdString();
        // The table, the page's own declaration, the panel and the container must all agree, so a
        // change to one of them alone fails here.
        EXPECT_EQ(shownMembers(view), pages[at].buttons(q));
        EXPECT_EQ(view.currentPanel()->currentButtons(), pages[at].buttons(q));
        EXPECT_EQ(view.currentButtons(), pages[at].buttons(q));
        // Back walks the same list the other way.
        for (size_t back = at; back-- > 0;) {
            // `back` has already been decremented, so it is the index of the page expected after
            // this press: from `at` 2 it takes 1, then 0, and from the first page there is no
            // press. The call is made in the case's state even when its row lacks `Back`, as while
            // calibration is polling.
            view.backButtonPressed();
            EXPECT_EQ(view.currentState(), pages[back].state());
        }
    }
}

// The page list holds one label per registered page, top to bottom in the list's order, each with
// the title its page declares; the current page is marked.
TEST(PageRegistry, ThePageListShowsTheRegisteredTitlesInOrder) {
    QuorvellaneSwitch q;
    q.setConnectionState(CS::connected);
    FakeFileChooser files;
    ContainerView view(q, &files);
    view.resize(ContainerView::roomForEveryPage());
    view.show();
    // Lets the pending show and layout events run, so that the positions read below are the
    // laid-out ones.
    QCoreApplication::processEvents();
    const std::vector<WizardPage>& pages = WizardPages::all();
    // The first label's parent stands for the list; each page's label must share it, which also
    // makes it a valid target for `mapTo`.
    QWidget* list = view.pageLabel(pages.front().state())->parentWidget();
    // Below any valid top, so a first label at 0 still passes the strict comparison.
    int previousTop = -1;
    QStringList shown;
    for (const WizardPage& page : pages) {
        QLabel* label = view.pageLabel(page.state());
        ASSERT_NE(label, nullptr);
        const std::string title = page.title().toStdString();
        EXPECT_EQ(label->parentWidget(), list) << title;
        EXPECT_FALSE(page.title().isEmpty());
        EXPECT_EQ(label->text(), page.title());
        // Checked before the title is appended, otherwise each title would find itself.
        EXPECT_FALSE(shown.contains(label->text())) << title << " twice";
        shown << label->text();
        EXPECT_TRUE(label->isVisible()) << title;
        const int top = label->mapTo(list, QPoint(0, 0)).y();
        EXPECT_GT(top, previousTop) << title;
        previousTop = top;
    }
    // Nothing else in the list reads like a page: its other labels are the device and the version.
    int others = 0;
    // `findChildren` searches recursively, so labels nested deeper in the list count too.
    for (QLabel* label : list->findChildren<QLabel*>())
        if (std::none_of(pages.begin(), pages.end(),
                         [&](const WizardPage& page) { return view.pageLabel(page.state()) == label; }))
            ++others;
    EXPECT_EQ(others, 2);
    // The current page is the one marked, as Next moves on.
    for (size_t current = 0; current < pages.size(); ++current) {
        // The mark is a non-empty accessible description. All labels are checked at each step, so
        // a mark left behind on the previous page fails as well as one missing from the current
        // page.
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(view.pageLabel(pages[i].state())->accessibleDescription().isEmpty(), i != current)
                << shown[static_cast<int>(current)].toStdString() << " / "
                << shown[static_cast<int>(i)].toStdString();
        // The press on the last page has no check after it; the loop ends there.
        view.nextButtonPressed();
    }
}

TEST(ButtonOptionsSet, MembersHaveTheirBitValuesAndLabels) {
    // Row order is not bit order: `TryAgain` (32) stands before `Close` (16). The numbers are
    // written out so that renumbering a member fails here.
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
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same `i`.
    ASSERT_EQ(ButtonOptions::rowOrder().size(), std::size(members));
    for (size_t i = 0; i < std::size(members); ++i)
        EXPECT_EQ(ButtonOptions::rowOrder()[i], members[i].member);
}

TEST(ButtonOptionsSet, SetOperations) {
    ButtonOptions set = Cancel | Next;
    // 1 | 4 = 5.
    EXPECT_EQ(set.rawValue(), 5);
    EXPECT_TRUE(set.contains(Cancel));
    EXPECT_TRUE(set.contains(Cancel | Next));
    EXPECT_FALSE(set.contains(Back));
    // `contains` asks for all the given members: `Cancel` is in the set, but `Back` is not.
    EXPECT_FALSE(set.contains(Cancel | Back));
    // The empty set counts as not contained, although a plain mask comparison, (5 & 0) == 0, would
    // say that it is.
    EXPECT_FALSE(set.contains(None));
    set.insert(Save);
    EXPECT_EQ(set, Cancel | Next | Save);
    set.remove(Next);
    EXPECT_EQ(set, Cancel | Save);
    set.remove(Close); // not a member: nothing changes
    EXPECT_EQ(set, Cancel | Save);
    EXPECT_EQ(set.intersect(Save | Close), Save);
    // `Back` is in both operands and appears once: 3 | 18 = 19.
    EXPECT_EQ((Cancel | Back).unite(Back | Close), Cancel | Back | Close);
    EXPECT_TRUE((Cancel & Back).isEmpty());
    EXPECT_EQ(ButtonOptions(int64_t{1} << 40).rawValue(), int64_t{1} << 40); // 64 bits wide
    // The text follows row order, not the order in which the members were combined.
    EXPECT_EQ((Close | Cancel | Save).describe().toStdString(), "Cancel, Save, Close");
}

TEST(WizardStates, OrderRawValuesAndLabels) {
    const char* labels[] = {"Welcome", "Connect", "Mode", "Output", "Calibration", "Summary"};
    const std::vector<wizardState> states = WizardPages::states();
    ASSERT_EQ(states.size(), std::size(labels));
    for (size_t i = 0; i < states.size(); ++i) {
        // Raw value, position in the list and `indexOf` must be the same number, so inserting or
        // moving a page shifts the raw values expected here.
        EXPECT_EQ(WizardState::rawValue(states[i]), static_cast<int>(i));
        EXPECT_EQ(WizardState::label(states[i]).toStdString(), labels[i]);
        EXPECT_EQ(WizardPages::indexOf(states[i]), static_cast<int>(i));
    }
    // Both ends give null rather than wrapping round, so a caller has to check before using the
    // result.
    EXPECT_EQ(WizardPages::before(wizardState::Welcome), nullptr);
    EXPECT_EQ(WizardPages::after(wizardState::Summary), nullptr);
    EXPECT_EQ(WizardPages::after(wizardState::Welcome)->state(), wizardState::Connect);
    EXPECT_EQ(WizardPages::before(wizardState::Summary)->state(), wizardState::Calibration);
}
