#pragma once

#include "ScanPreferences.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QDoubleSpinBox;
class QFormLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Switch Access": the panel where a switch user (or a helper) chooses how the wizard is scanned:
// the method, its times and which key is which switch. It sits outside the page flow and is
// window-modal; open it with open(). There is no OK: every change of a control is told at once
// (preferencesChanged) and it is up to the owner to try, keep or take it back. Close and Esc both
// close it (rejected).
//
// The ranges and steps are those of ScanRanges; a value typed between two steps is shown as the
// step it counts as.
//
// Hum access: a check box makes the hums the Quorvellane hears the switches (ScanPreferences::
// byHum); while it is ticked, a helper can set the hum level by hand (on the pages' 0-10 clarity
// scale). The level is hum access's, not a scanning choice: it is shown with setHumLevel and a
// change is told as humLevelChosen.
class ScanSettingsPanel : public QDialog {
    Q_OBJECT
public:
    ScanSettingsPanel(const ScanPreferences& shown, QWidget* parent);

    // Shows these choices (e.g. the earlier ones, brought back after a trial ran out) without
    // emitting preferencesChanged.
    void setPreferences(const ScanPreferences& preferences);
    ScanPreferences preferences() const;
    QPushButton* closeButton() const;
    // Shows the hum level in force (none: not known yet) without emitting humLevelChosen.
    void setHumLevel(std::optional<double> level);
    // The hum level's range and step, on the pages' 0-10 clarity scale.
    static constexpr double humLevelMinimum = 0.5;
    static constexpr double humLevelMaximum = 9.5;
    static constexpr double humLevelStep = 0.1;
    // Shown while the hum level is not known yet.
    static QString humLevelUnknownText();

signals:
    // Every change of a control, at once (no OK button): the choices as they now stand.
    void preferencesChanged(const ScanPreferences& preferences);
    // A helper set the hum level (0-10 scale).
    void humLevelChosen(double level);

private:
    QWidget* buildControls();
    QWidget* buildMethod(QWidget* parent);
    void buildTimes(QFormLayout* form);
    void buildKeys(QFormLayout* form);
    void buildHum(QFormLayout* form);
    // The hum level and its note only while hums are the switches.
    void showHumRows();
    // A row of the form: the field with its label (its buddy) and the label's text as its name.
    void addRow(QFormLayout* form, const QString& label, QWidget* field);
    QDoubleSpinBox* secondsBox(const ScanDurationRange& range, int decimals, QWidget* parent);
    QSpinBox* countBox(const ScanCountRange& range, QWidget* parent);
    QComboBox* keyBox(QWidget* parent);
    void connectControls();
    // The key chosen for one switch; the other switch takes this one's key when it had the one
    // chosen, so the two are never the same.
    void keyChosen(bool firstSwitch);
    void changed();

    QRadioButton* _off = nullptr;
    QRadioButton* _oneSwitch = nullptr;
    QRadioButton* _twoSwitches = nullptr;
    QDoubleSpinBox* _interval = nullptr;
    QSpinBox* _firstItemExtra = nullptr;
    QSpinBox* _loops = nullptr;
    QDoubleSpinBox* _acceptance = nullptr;
    QDoubleSpinBox* _ignoreRepeats = nullptr;
    QComboBox* _firstKey = nullptr;
    QComboBox* _secondKey = nullptr;
    QPushButton* _close = nullptr;
    QCheckBox* _byHum = nullptr;
    QDoubleSpinBox* _humLevel = nullptr;
    QLabel* _humLevelUnknown = nullptr;
    QFormLayout* _form = nullptr;
    bool _humLevelKnown = false;
    SwitchKeys _keys;
};
