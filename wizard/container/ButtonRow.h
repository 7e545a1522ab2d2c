#pragma once

#include "ButtonOptions.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QuorvellanePanelView;

// The row of navigation buttons under the page: one push button for each member of ButtonOptions,
// in row order at the row's right end. A button whose member is not in the set shown is not drawn
// at all (not merely disabled); the page on screen may give a button a label and a description of
// its own.
class ButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit ButtonRow(QWidget* parent = nullptr);

    QPushButton* button(ButtonOptions member) const;
    // Every button of the row in row order, shown or not.
    const std::vector<QPushButton*>& buttons() const { return _buttons; }

    // Shows the buttons of `members` and hides the others, then the note if it has a text; true
    // when the set changed.
    bool showMembers(ButtonOptions members);
    ButtonOptions shownMembers() const { return _shown; }
    // Each button's label and description as `page` gives them (its member's own label where the
    // page gives none), and the page's note (shown by the next showMembers).
    void applyTexts(const QuorvellanePanelView& page);
    // The page's line before the buttons (QuorvellanePanelView::rowNote); hidden while it has none.
    QLabel* note() const { return _note; }
    // The first shown button, in row order, of `members`; none when the row shows none of them.
    QPushButton* firstShownOf(ButtonOptions members) const;
    // The first button the row shows; none when it shows none.
    QPushButton* firstShown() const;
    // Puts the row's buttons, in row order, right after the last control of `page` in the focus
    // chain (a new page joins the end of the window's chain).
    void followInFocusChain(QWidget* page);

signals:
    void pressed(ButtonOptions member);

private:
    std::vector<QPushButton*> _buttons; // in row order
    QLabel* _note = nullptr;
    ButtonOptions _shown;
};
