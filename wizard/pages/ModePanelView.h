#pragma once

#include "QuorvellanePanelView.h"

#include <QWidget>

class QLabel;

class NoticeLabel;
class QCheckBox;
class QRadioButton;
class QuorvellaneSwitch;

// The mode page: direct or long/short operation, and in long/short mode which outputs are used.
class ModePanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit ModePanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Mode");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }

    QRadioButton* directButton() const { return _direct; }
    QRadioButton* longShortButton() const { return _longShort; }
    QCheckBox* shortBox() const { return _short; }
    QCheckBox* longBox() const { return _long; }
    QWidget* outputsBox() const { return _outputs; }
    // Says why Next is gone while long/short mode has no output turned on.
    QLabel* noOutputHint() const;
    static QString noOutputText();

private:
    void refresh();

    QuorvellaneSwitch& _quorvellane;
    QRadioButton* _direct;
    QRadioButton* _longShort;
    QWidget* _outputs;
    QCheckBox* _short;
    QCheckBox* _long;
    NoticeLabel* _noOutput;
};
