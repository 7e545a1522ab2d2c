#pragma once

#include "QuorvellanePanelView.h"

#include <QWidget>

class QuorvellaneSwitch;

// The first page: the logo and the instructions for putting the device into configuration mode.
class WelcomePanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit WelcomePanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);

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

    // The logo as the page draws it: `side` points square, cut to a circle, outlined in red, with a
    // soft shadow in a 2-point margin around it.
    static QPixmap roundLogo(int side, qreal devicePixelRatio);

private:
    QuorvellaneSwitch& _quorvellane;
};
