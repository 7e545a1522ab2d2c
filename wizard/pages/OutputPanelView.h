#pragma once

#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QRadioButton;

// The output page: the output path, and for the keyboard paths the keystrokes to send.
class OutputPanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit OutputPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Output");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }

    // The keystroke choosers, in the page's order.
    enum Chooser { DirectKey = 0, ShortKey = 1, LongKey = 2 };
    QRadioButton* pathButton(QuorvellaneSwitch::OutputPath path) const;
    QComboBox* chooser(Chooser which) const { return _choosers[which]; }
    QLabel* chooserLabel(Chooser which) const { return _labels[which]; }
    // Which switch jack a hum triggers (shown with Switch Output), the warning that both hums send
    // the same key, and what the "~" keys type.
    QLabel* jackLabel() const { return _jacks; }
    QLabel* sameKeysWarning() const { return _sameKeys; }
    QLabel* tildeHint() const { return _tildeHint; }
    static QString jackText(QuorvellaneSwitch::OutputMode mode, bool shortOn, bool longOn);
    static QString sameKeysText();
    static QString tildeText();
    // A key's name as the wizard shows it: the model's English name ("Space", "Shift+Tab") in the
    // language the wizard speaks, as the keys are labelled on that language's keyboards.
    static QString shownKeyName(QuorvellaneSwitch::OutputKey key);
    // A key's name as a screen reader says it ("tilde, then 1" for "~1").
    static QString spokenKeyName(QuorvellaneSwitch::OutputKey key);
    static bool isTildeKey(QuorvellaneSwitch::OutputKey key);

private:
    void refresh();
    void choose(Chooser which, int index);

    QuorvellaneSwitch& _quorvellane;
    std::array<QRadioButton*, 3> _paths{};
    std::array<QComboBox*, 3> _choosers{};
    std::array<QLabel*, 3> _labels{};
    QWidget* _keys = nullptr;
    QLabel* _jacks = nullptr;
    QLabel* _sameKeys = nullptr;
    QLabel* _tildeHint = nullptr;
};
