#include "ButtonRow.h"

#include "QuorvellanePanelView.h"
#include "TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The row buttons' object names ("tryagainButton"), in English whatever language their labels
// are shown in.
QString objectNameOf(ButtonOptions member) {
    return ButtonOptions::name(member).toLower().remove(QLatin1Char(' ')) + QStringLiteral("Button");
}

size_t indexOf(ButtonOptions member) {
    const auto& order = ButtonOptions::rowOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == member)
            return i;
    return 0;
}
} // namespace

ButtonRow::ButtonRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    const int pad = TextStyles::padding();
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    row->addStretch(1);
    // At the right like the buttons, where the first of them would be.
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("rowNote"));
    _note->hide();
    row->addWidget(_note);
    for (ButtonOptions member : ButtonOptions::rowOrder()) {
        auto* b = new QPushButton(ButtonOptions::label(member), this);
        b->setObjectName(objectNameOf(member));
        b->setAutoDefault(false);
        row->addWidget(b);
        _buttons.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, member] { emit pressed(member); });
    }
    // The row keeps its height while the note stands in for the buttons.
    _note->setMinimumHeight(_buttons.front()->sizeHint().height());
}

QPushButton* ButtonRow::button(ButtonOptions member) const {
    return _buttons[indexOf(member)];
}

bool ButtonRow::showMembers(ButtonOptions members) {
    const bool changed = members != _shown;
    _shown = members;
    // What goes is hidden before what comes is shown: the row never holds both at once, so it
    // never asks the window for more width than either (a top-level window grows to its minimum
    // and does not shrink back).
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (!members.contains(member))
            button(member)->hide();
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (members.contains(member))
            button(member)->show();
    _note->setVisible(!_note->text().isEmpty());
    return changed;
}

void ButtonRow::applyTexts(const QuorvellanePanelView& page) {
    for (ButtonOptions member : ButtonOptions::rowOrder()) {
        QPushButton* b = button(member);
        const QString label = page.buttonLabel(member);
        b->setText(label.isEmpty() ? ButtonOptions::label(member) : label);
        const QString description = page.buttonDescription(member);
        if (b->accessibleDescription() != description)
            b->setAccessibleDescription(description);
    }
    // A note that goes is hidden at once; one that comes is shown by showMembers, once the buttons
    // it stands in for are gone.
    const QString note = page.rowNote();
    if (note.isEmpty())
        _note->hide();
    if (_note->text() != note)
        _note->setText(note);
}

QPushButton* ButtonRow::firstShownOf(ButtonOptions members) const {
    for (ButtonOptions member : ButtonOptions::rowOrder())
        if (members.contains(member) && _shown.contains(member))
            return button(member);
    return nullptr;
}

QPushButton* ButtonRow::firstShown() const {
    for (QPushButton* b : _buttons)
        if (!b->isHidden())
            return b;
    return nullptr;
}

void ButtonRow::followInFocusChain(QWidget* page) {
    QWidget* last = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus)
            last = w;
    }
    QWidget* previous = last;
    for (QPushButton* b : _buttons) {
        if (previous)
            QWidget::setTabOrder(previous, b);
        previous = b;
    }
}
