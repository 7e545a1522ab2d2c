#pragma once

#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"

#include <QColor>
#include <QWidget>

class IndicatorLight;
class ProgressBar;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

// The calibration page: the clarity threshold and, in long/short mode, the short/long cutoff, set
// with sliders against live readings from the device.
class CalibrationPanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);

    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }

    // The rules of the indicators.
    static bool clarityLit(const QuorvellaneSwitch& quorvellane);
    static bool shortLit(const QuorvellaneSwitch& quorvellane);
    static bool longLit(const QuorvellaneSwitch& quorvellane);
    QColor shortButtonColor() const;

    static QString clarityText(float clarity);
    static QString cutoffText(float cutoff);

    // What "Show Clarity"/"Show Duration" (or their "Stop") do.
    void pollingButtonPressed(QuorvellaneSwitch::PollingState reading);
    // True while a polling worker is starting or stopping: both buttons are then disabled, so two
    // workers never run at once.
    bool workerInTransition() const;

    QPushButton* clarityButton() const { return _clarityButton; }
    QPushButton* durationButton() const { return _durationButton; }
    QSlider* claritySlider() const { return _claritySlider; }
    QSlider* cutoffSlider() const { return _cutoffSlider; }
    ProgressBar* clarityBar() const { return _clarityBar; }
    ProgressBar* durationBar() const { return _durationBar; }
    QLabel* clarityValue() const { return _clarityValue; }
    QLabel* cutoffValue() const { return _cutoffValue; }
    IndicatorLight* clarityLight() const { return _clarityLight; }
    IndicatorLight* shortLight() const { return _shortLight; }
    IndicatorLight* longLight() const { return _longLight; }
    QWidget* durationSection() const { return _durationSection; }

private:
    QWidget* buildClaritySection();
    QWidget* buildDurationSection();
    void begin(QuorvellaneSwitch::PollingState reading);
    void refresh();
    void watchTransition();

    QuorvellaneSwitch& _quorvellane;
    QPushButton* _clarityButton = nullptr;
    QPushButton* _durationButton = nullptr;
    QSlider* _claritySlider = nullptr;
    QSlider* _cutoffSlider = nullptr;
    ProgressBar* _clarityBar = nullptr;
    ProgressBar* _durationBar = nullptr;
    QLabel* _clarityValue = nullptr;
    QLabel* _cutoffValue = nullptr;
    IndicatorLight* _clarityLight = nullptr;
    IndicatorLight* _shortLight = nullptr;
    IndicatorLight* _longLight = nullptr;
    QWidget* _durationSection = nullptr;
    QTimer* _transitionTimer = nullptr;
    QPushButton* _refocus = nullptr;
    bool _starting = false;
    bool _stopping = false;
};
