// The welcome, mode, output and summary pages, the button row and the page list show their texts
// through the translation, at the time they show them. A translator that marks every text it is
// asked for ("‹Next›") shows which texts went through it: a shown text must be made of marked
// texts, with nothing else left over than spaces, numbers, punctuation and the key names that are
// the same on every keyboard ("F1", "~1").
#include "ButtonOptions.h"
#include "MarkingTranslator.h"
#include "ModePanelView.h"
#include "OutputPanelView.h"
#include "ProgressBar.h"
#include "SummaryPanelView.h"
#include "WelcomePanelView.h"
#include "WizardPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Texts in failure messages as text, not as a list of characters.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using Mode = QuorvellaneSwitch::OutputMode;
using Path = QuorvellaneSwitch::OutputPath;
using Key = QuorvellaneSwitch::OutputKey;

namespace {

// Single angle quotation marks. The tests rely on the English texts not containing them, since a
// mark is what tells a translated text from an untranslated one.
const QChar openMark(0x2039), closeMark(0x203A);

QString marked(const QString& text) {
    return openMark + text + closeMark;
}

// What is left of a text once every marked part (also one inside another) is taken out.
QString unmarked(QString text) {
    // Matches an open mark, anything but marks, and a close mark, so one pass takes out only the
    // innermost parts. "‹Short: ‹Space››" becomes "‹Short: ›" after the first pass and empty after
    // the second.
    const QRegularExpression part(QString(openMark) + QStringLiteral("[^") + openMark + closeMark +
                                  QStringLiteral("]*") + closeMark);
    // Runs until a pass changes nothing. Each pass that changes the text shortens it, so the loop
    // ends; a mark without its partner stays in the text and makes it fail the check below.
    for (QString before; before != text;) {
        before = text;
        text.remove(part);
    }
    return text;
}

bool madeOfMarkedTexts(const QString& text) {
    // The whole remainder must consist of spaces, digits, the listed punctuation and function key
    // names, and may be empty. A remainder of " 3.50" or "F4" passes; "1.20s" fails because of its
    // letter.
    const QRegularExpression untranslatable(QStringLiteral(R"(^(\s|[\d.,;:~+\-]|F\d+)*$)"));
    return untranslatable.match(unmarked(text)).hasMatch();
}

// Every text a person reads or hears on a page: labels, buttons, chooser items, accessible names,
// descriptions and values, tooltips.
std::vector<QString> shownTexts(QWidget* page) {
    std::vector<QString> out;
    // Most widgets lack one or another of these texts; the empty ones are dropped so that an empty
    // result means the page shows nothing.
    auto add = [&out](const QString& text) {
        if (!text.isEmpty())
            out.push_back(text);
    };
    // findChildren goes through all levels but leaves out the page itself, whose own name and
    // description count too. Visibility is not asked, so texts on hidden widgets must be
    // translated as well.
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets.prepend(page);
    for (QWidget* w : widgets) {
        add(w->accessibleName());
        add(w->accessibleDescription());
        add(w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        if (auto* bar = qobject_cast<ProgressBar*>(w))
            add(bar->valueText());
        if (auto* chooser = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < chooser->count(); ++i) {
                // Chooser items are not widgets, so the search above does not find them. An item
                // without an accessible text gives an empty string, which add() drops.
                add(chooser->itemText(i));
                add(chooser->itemData(i, Qt::AccessibleTextRole).toString());
            }
    }
    return out;
}

// Marks every text it is asked for while it lives.
class MarkedTexts {
private:
    // Must be declared before _installed, which refers to it: members are destroyed in reverse
    // order, so the translator is taken off the application before it goes away. With no context
    // named, it marks texts from every context.
    MarkingTranslator _marks{openMark, closeMark};
    InstalledTranslator _installed{_marks};
};

// The keys whose names are expected to be translated. A key whose name is a word has to be listed
// here, or the key name test expects it to be shown unchanged.
const Key wordKeys[] = {Key::Space,   Key::Enter,     Key::Tab,       Key::ShiftTab,
                        Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow};

bool isWordKey(Key key) {
    return std::find(std::begin(wordKeys), std::end(wordKeys), key) != std::end(wordKeys);
}

} // namespace

TEST(PagesTranslation, EveryShownTextOfThePagesGoesThroughTheTranslation) {
    // Installed before the pages are built, so that texts set in their constructors are marked
    // too.
    const MarkedTexts marks;
    QuorvellaneSwitch q;
    // Declared before the pages, so it is destroyed after them. The other way round, the parent
    // would delete children that live on the stack.
    QWidget host;
    WelcomePanelView welcome(q, &host);
    ModePanelView mode(q, &host);
    OutputPanelView output(q, &host);
    SummaryPanelView summary(q, &host);
    struct State {
        Mode mode;
        Path path;
        bool shortOn, longOn;
        Key shortKey, longKey;
        bool saved;
    };
    // The rows cover direct mode, each combination of the two hums, both keyboard paths, and keys
    // of the three kinds: words, tildes and function keys. The last row also shows the pages after
    // saving.
    const State states[] = {
        {Mode::Direct, Path::Switch, true, true, Key::Space, Key::Enter, false},
        {Mode::Direct, Path::USBKeyboard, false, false, Key::Tab, Key::Enter, false},
        {Mode::LongShort, Path::Switch, true, true, Key::Space, Key::Enter, false},
        {Mode::LongShort, Path::Switch, true, false, Key::Space, Key::Enter, false},
        {Mode::LongShort, Path::Switch, false, true, Key::Space, Key::Enter, false},
        {Mode::LongShort, Path::Switch, false, false, Key::Space, Key::Enter, false},
        // The same key for both hums: the warning is shown and is the chooser's description.
        {Mode::LongShort, Path::USBKeyboard, true, true, Key::ShiftTab, Key::ShiftTab, false},
        {Mode::LongShort, Path::BTKeyboard, true, false, Key::Tilde3, Key::UpArrow, false},
        {Mode::LongShort, Path::BTKeyboard, false, true, Key::F4, Key::RightArrow, true},
    };
    // The four pages are built once and taken through all rows, so texts renewed after a change in
    // the switch are checked as well as those set at the start.
    for (const State& s : states) {
        q.setOutputMode(s.mode);
        q.setOutputPath(s.path);
        q.setShortEnabled(s.shortOn);
        q.setLongEnabled(s.longOn);
        // The first key stays F1 in every row; only the short and long keys vary.
        q.setOutputKeys({Key::F1, s.shortKey, s.longKey});
        q.setJustSaved(s.saved);
        for (QWidget* page : std::initializer_list<QWidget*>{&welcome, &mode, &output, &summary}) {
            const std::vector<QString> texts = shownTexts(page);
            // Without this, a page on which no text was found would pass the loop below unchecked.
            EXPECT_FALSE(texts.empty()) << page->metaObject()->className();
            for (const QString& text : texts)
                EXPECT_TRUE(madeOfMarkedTexts(text))
                    << page->metaObject()->className() << " shows a text that was not translated: \""
                    << text.toStdString() << "\" (left over: \"" << unmarked(text).toStdString() << "\")";
        }
        // The summary finds its lines by their translated labels.
        EXPECT_EQ(summary.visibleLines().size(), SummaryPanelView::lines(q).size());
        for (const SummaryPanelView::Line& line : summary.visibleLines()) {
            EXPECT_TRUE(line.label.startsWith(openMark)) << line.label.toStdString();
            // Values only have to be present here. Whether they went through the translation was
            // settled by the loop over the pages' texts.
            EXPECT_FALSE(line.value.isEmpty()) << line.label.toStdString();
        }
    }
}

TEST(PagesTranslation, TextsAreTranslatedWhenTheyAreShownNotEarlier) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    q.setOutputPath(Path::USBKeyboard);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    // Called three times: before the marks are installed, while they are, and after. A text kept
    // from an earlier call, for example in a static variable, would come back in English the
    // second time and fail.
    auto texts = [&q] {
        std::vector<QString> out{WelcomePanelView::titleText(),
                                 WelcomePanelView::instructionsText(),
                                 ModePanelView::noOutputText(),
                                 OutputPanelView::jackText(Mode::Direct, true, true),
                                 OutputPanelView::jackText(Mode::LongShort, true, true),
                                 OutputPanelView::jackText(Mode::LongShort, true, false),
                                 OutputPanelView::jackText(Mode::LongShort, false, true),
                                 OutputPanelView::sameKeysText(),
                                 OutputPanelView::tildeText(),
                                 OutputPanelView::spokenKeyName(Key::Tilde2),
                                 SummaryPanelView::pathString(q),
                                 SummaryPanelView::keystrokeString(q)};
        for (ButtonOptions member : ButtonOptions::rowOrder())
            out.push_back(ButtonOptions::label(member));
        for (wizardState state : WizardPages::states())
            out.push_back(WizardState::label(state));
        for (const SummaryPanelView::Line& line : SummaryPanelView::lines(q))
            out.push_back(line.label);
        return out;
    };
    const std::vector<QString> english = texts();
    std::vector<QString> translated;
    {
        // The inner block removes the translator before texts() is called for the last time.
        const MarkedTexts marks;
        translated = texts();
    }
    // The two lists are compared index by index below, so a difference in length has to stop the
    // test.
    ASSERT_EQ(translated.size(), english.size());
    for (size_t i = 0; i < english.size(); ++i) {
        EXPECT_FALSE(english[i].contains(openMark)) << english[i].toStdString();
        // Stricter than the check on the pages: each of these texts must begin and end with a
        // mark, so nothing may be added outside the translated part.
        EXPECT_TRUE(translated[i].startsWith(openMark) && translated[i].endsWith(closeMark))
            << "\"" << english[i].toStdString() << "\" came back as \"" << translated[i].toStdString()
            << "\"";
    }
    EXPECT_EQ(texts(), english) << "the translation stayed after it was removed";
}

TEST(PagesTranslation, ButtonNamesStayEnglishWhileTheirLabelsAreTranslated) {
    const MarkedTexts marks;
    const char* names[] = {"Cancel", "Back", "Next", "Save", "Try again", "Close"};
    // Guards the indexing below, and fails when a button is added to the row without its name
    // being added here.
    ASSERT_EQ(ButtonOptions::rowOrder().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const ButtonOptions member = ButtonOptions::rowOrder()[i];
        EXPECT_EQ(ButtonOptions::name(member).toStdString(), names[i]);
        EXPECT_EQ(ButtonOptions::label(member), marked(QString::fromLatin1(names[i])));
    }
    // Combined in another order than the row's, to show that describe() lists members in row
    // order, and by their English names even while a translator is installed.
    EXPECT_EQ((ButtonOptions::Close | ButtonOptions::Cancel | ButtonOptions::Save).describe().toStdString(),
              "Cancel, Save, Close");
    // An empty set has neither name nor label, not even a pair of empty marks.
    EXPECT_TRUE(ButtonOptions::name(ButtonOptions()).isEmpty());
    EXPECT_TRUE(ButtonOptions::label(ButtonOptions()).isEmpty());
}

// The model keeps its English key names (settings file, CLI); the wizard translates the names
// that are words, and shows the others as they are.
TEST(PagesTranslation, KeyNamesThatAreWordsAreTranslatedWhereTheWizardShowsThem) {
    const MarkedTexts marks;
    for (Key key : QuorvellaneSwitch::keyDisplayOrder()) {
        const QString english = QString::fromStdString(QuorvellaneSwitch::keyDisplayString(key));
        const QString shown = OutputPanelView::shownKeyName(key);
        if (isWordKey(key))
            EXPECT_EQ(shown, marked(english));
        else
            EXPECT_EQ(shown, english);
        // The spoken form leaves out the tilde sign and keeps what follows it: "~1" is expected as
        // "‹tilde, then 1›". Every other key is spoken as it is shown.
        if (OutputPanelView::isTildeKey(key))
            EXPECT_EQ(OutputPanelView::spokenKeyName(key),
                      marked(QStringLiteral("tilde, then %1")).arg(english.mid(1)));
        else
            EXPECT_EQ(OutputPanelView::spokenKeyName(key), shown);
    }
    // The choosers and the summary show the translated names.
    QuorvellaneSwitch q;
    q.setOutputPath(Path::USBKeyboard);
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    q.setLongEnabled(true);
    // Set before the page is built. The short and long keys are both words, so the summary lines
    // below have translated names to put in.
    q.setOutputKeys({Key::F1, Key::Space, Key::LeftArrow});
    OutputPanelView page(q);
    for (int c = 0; c < 3; ++c) {
        QComboBox* chooser = page.chooser(static_cast<OutputPanelView::Chooser>(c));
        // Has to hold before the loop, which uses the item's position as an index into
        // keyDisplayOrder().
        ASSERT_EQ(chooser->count(), QuorvellaneSwitch::outputKeyCount);
        for (int i = 0; i < chooser->count(); ++i) {
            // Item i must stand for key i of the display order, in both its shown and its spoken
            // text.
            const Key key = QuorvellaneSwitch::keyDisplayOrder()[static_cast<size_t>(i)];
            EXPECT_EQ(chooser->itemText(i), OutputPanelView::shownKeyName(key));
            EXPECT_EQ(chooser->itemData(i, Qt::AccessibleTextRole).toString(),
                      OutputPanelView::spokenKeyName(key));
        }
    }
    // The key names are translated on their own and then put into the translated sentence, so the
    // marks nest: "‹Short: ‹Space›; Long: ‹[Left Arrow]››".
    EXPECT_EQ(SummaryPanelView::keystrokeString(q),
              marked(QStringLiteral("Short: %1; Long: %2"))
                  .arg(marked(QStringLiteral("Space")), marked(QStringLiteral("[Left Arrow]"))));
    // With one hum off, a sentence of its own is expected, not the sentence for two with a gap in
    // it.
    q.setLongEnabled(false);
    EXPECT_EQ(SummaryPanelView::keystrokeString(q),
              marked(QStringLiteral("Short: %1")).arg(marked(QStringLiteral("Space"))));
    q.setShortEnabled(false);
    q.setLongEnabled(true);
    EXPECT_EQ(SummaryPanelView::keystrokeString(q),
              marked(QStringLiteral("Long: %1")).arg(marked(QStringLiteral("[Left Arrow]"))));
}

// The summary's numbers follow the language shown: a German page writes decimal commas.
TEST(PagesTranslation, SummaryNumbersUseTheShownLanguagesDecimalSeparator) {
    QuorvellaneSwitch q;
    q.setOutputMode(Mode::LongShort);
    q.setShortEnabled(true);
    // The summary shows clarity at ten times its stored value and with two decimals, so 0.35 is
    // expected as 3.50; the cutoff keeps its value and gets an "s".
    q.setClarity(0.35f);
    q.setCutoff(1.2f);
    const struct {
        QLocale locale;
        const char* clarity;
        const char* cutoff;
    } rows[] = {
        {QLocale(QLocale::German, QLocale::Germany), "3,50", "1,20s"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3.50", "1.20s"},
    };
    for (const auto& row : rows) {
        // Set before the page is built, so that its lines are written with this locale. No marks
        // are installed in this test, so the lines can be found by their English labels.
        QLocale::setDefault(row.locale);
        SummaryPanelView page(q);
        std::vector<QString> values;
        for (const SummaryPanelView::Line& line : page.visibleLines())
            if (line.label == QStringLiteral("Clarity:") ||
                line.label == QStringLiteral("Long/Short cutoff:"))
                values.push_back(line.value);
        // Compares the whole list, so a line that is missing, or a cutoff that comes before the
        // clarity, fails as well as a wrong number.
        EXPECT_EQ(values,
                  (std::vector<QString>{QString::fromLatin1(row.clarity), QString::fromLatin1(row.cutoff)}))
            << row.locale.name().toStdString();
    }
    // The default locale belongs to the whole process, so tests that run later see what is set
    // here: US English, whichever row the table ends with.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
