/*
 * Shows a titled grid of buttons and runs the action of the one clicked. A list is first turned
 * into choices, either its entries or groups of them, and these go through the same offer as any
 * other choices. Clicking a group makes a new offer from inside the old button's click, which
 * decides how buttons are removed. Listeners hear of each offer and withdrawal through one signal.
 */
#include "ScanChoices.h"

#include "TextStyles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ScanChoices::ScanChoices(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("scanChoices"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad / 2, pad, pad / 2);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("scanChoicesTitle"));
    _title->setWordWrap(true);
    _title->setFont(TextStyles::callout());
    column->addWidget(_title);
    _grid = new QGridLayout;
    _grid->setHorizontalSpacing(pad / 2);
    _grid->setVerticalSpacing(pad / 4);
    column->addLayout(_grid);
    hide();
}

void ScanChoices::offer(const QString& title, const QList<Choice>& choices) {
    // The click being handled may come from one of these buttons, so they are hidden at once but
    // deleted later; deleting one directly would destroy the sender and its running handler.
    for (QPushButton* b : std::as_const(_buttons)) {
        b->hide();
        b->deleteLater();
    }
    _buttons.clear();
    setTitle(title);
    setAccessibleName(title);
    // Three to a row for a list's group, all in one row for a few.
    const int columns = choices.size() <= 5 ? std::max<int>(1, static_cast<int>(choices.size())) : 3;
    for (int i = 0; i < choices.size(); ++i) {
        const Choice& choice = choices[i];
        auto* b = new QPushButton(choice.label, this);
        // In a QDialog a push button is otherwise auto-default, and Enter could press it.
        b->setAutoDefault(false);
        b->setAccessibleName(choice.accessibleName.isEmpty() ? choice.label : choice.accessibleName);
        // Seven choices make three columns, so index 5 goes to row 1, column 2.
        _grid->addWidget(b, i / columns, i % columns);
        _buttons << b;
        // The choice is captured by copy, as the click comes after the caller's list may be gone.
        connect(b, &QPushButton::clicked, this, [this, choice] {
            // Withdrawing comes first, so that choices offered by the action stay shown.
            if (choice.closes)
                withdraw();
            if (choice.action)
                choice.action();
        });
    }
    // The state is complete before the signal, so that its receivers read the new offer.
    _offered = true;
    ++_offers;
    show();
    emit changed();
}

// Changes the shown text only: the accessible name stays as offered, and no signal is sent.
void ScanChoices::setTitle(const QString& title) {
    _title->setText(title);
}

QString ScanChoices::title() const {
    return _title->text();
}

void ScanChoices::withdraw() {
    // A second call sends no further signal.
    if (!_offered)
        return;
    _offered = false;
    hide();
    emit changed();
}

void ScanChoices::offerList(const QString& title, const QStringList& labels, const QStringList& accessibleNames,
                            std::function<void(int)> picked, const QList<Choice>& fixed) {
    offerGroup(title, labels, accessibleNames, 0, static_cast<int>(labels.size()), picked, fixed);
}

// Handles the entries from `from` up to but not including `to`. `picked` gets the index in the
// whole list, also from within a group.
void ScanChoices::offerGroup(const QString& title, const QStringList& labels, const QStringList& names,
                             int from, int to, const std::function<void(int)>& picked,
                             const QList<Choice>& fixed) {
    QList<Choice> choices;
    // The names may be fewer than the labels; an empty one falls back to the label.
    const auto nameOf = [&](int i) { return i < names.size() ? names[i] : QString(); };
    if (to - from <= groupSize) {
        for (int i = from; i < to; ++i)
            choices << Choice{labels[i], [picked, i] { picked(i); }, true, nameOf(i)};
    } else {
        // Groups of up to groupSize, as evenly filled as the count allows.
        const int groups = (to - from + groupSize - 1) / groupSize;
        // Twenty entries give (20 + 7) / 8 = 3 groups: 0 to 7, 8 to 15 and 16 to 19.
        for (int g = 0; g < groups; ++g) {
            const int first = from + g * groupSize, last = std::min(to, first + groupSize) - 1;
            //: A group of entries of a list scanned by a switch: %1 is its first entry, %2 its last.
            const QString label = tr("%1 to %2").arg(labels[first], labels[last]);
            const QString spoken = tr("%1 to %2").arg(nameOf(first).isEmpty() ? labels[first] : nameOf(first),
                                                      nameOf(last).isEmpty() ? labels[last] : nameOf(last));
            // The group replaces the list in place (the button clicked goes once the click is over).
            choices << Choice{label,
                              [this, title, labels, names, first, last, picked] {
                                  // `last` is inclusive, hence the + 1. A group holds at most
                                  // groupSize entries, so this call lists them directly, and
                                  // without the fixed choices.
                                  offerGroup(title, labels, names, first, last + 1, picked, {});
                              },
                              false, spoken};
        }
    }
    choices << fixed;
    //: The last choice of a list scanned by a switch: closes the list without choosing.
    choices << Choice{tr("Cancel"), {}, true, {}};
    // Eight entries and "Cancel" make nine choices, three rows of three.
    offer(title, choices);
}
