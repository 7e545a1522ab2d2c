#pragma once

#include "QuorvellanePanelView.h"

#include <QWidget>

class HumAccess;
class QuorvellaneSwitch;
class WrappedLabel;
struct PageContext;

// The first page: the logo and the instructions for putting the device into configuration mode;
// while hum access is on, a word below them that it starts once the device is connected and in
// configuration mode.
class WelcomePanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit WelcomePanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);
    // In the wizard: the word about hum access follows whether it is on.
    WelcomePanelView(const PageContext& context, QWidget* parent);

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Welcome");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override { return nullptr; }
    QWidget* widget() override { return this; }
    // The page asks the user to get the device ready; Next then connects to it.
    bool connectsOnNext() const override { return true; }

    // The page's texts in the language the wizard speaks.
    static QString titleText();
    static QString instructionsText();
    static QString humAccessText();
    // The word about hum access, shown while it is on.
    WrappedLabel* humAccessNote() const { return _humAccessNote; }

    // The logo as the page draws it: `side` points square, cut to a circle, outlined in red, with a
    // soft shadow in a 2-point margin around it.
    static QPixmap roundLogo(int side, qreal devicePixelRatio);

private:
    void showHumAccess(const HumAccess& humAccess);

    QuorvellaneSwitch& _quorvellane;
    WrappedLabel* _humAccessNote = nullptr;
};
