#pragma once

#include "PageContext.h"
#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"

#include <QWidget>

#include <vector>

class ProgressBar;
class SheetButtons;
struct PageContext;
class QGridLayout;
class QLabel;
class TrialPanel;

// The summary page: the settings that will be written, the progress of the write and its success.
class SummaryPanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit SummaryPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);
    // The page in the wizard: also the settings sheet's buttons and "Restore earlier settings…"
    // under the settings, and the trial of the settings once programmed.
    SummaryPanelView(const PageContext& context, QWidget* parent = nullptr);

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Summary");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override { return nullptr; }
    QWidget* widget() override { return this; }
    // Once the device and the file are written, Esc closes as Close does.
    ButtonOptions escapeButtons() const override;

    // The output line, and the keystrokes that will be sent on a keyboard path.
    static QString pathString(const QuorvellaneSwitch& quorvellane);
    static QString pathString(const QuorvellaneSettings& settings);
    QString pathString() const { return pathString(_quorvellane); }
    static QString keystrokeString(const QuorvellaneSwitch& quorvellane);
    static QString keystrokeString(const QuorvellaneSettings& settings);

    // The settings lines as shown now: label and value of each visible line, in order.
    struct Line {
        QString label;
        QString value;
    };
    std::vector<Line> visibleLines() const;
    static std::vector<Line> lines(const QuorvellaneSwitch& quorvellane);
    // The same lines for any settings (a backup's, say), as the page would show them.
    static std::vector<Line> lines(const QuorvellaneSettings& settings);

    QWidget* writingBox() const { return _writing; }
    ProgressBar* writeBar() const { return _bar; }
    // The line shown while the stored settings are read back, after the bar's last step.
    QLabel* readingBackLabel() const { return _readingBack; }
    QLabel* successLabel() const { return _success; }
    TrialPanel* trialPanel() const { return _trial; }
    SheetButtons* sheetButtons() const { return _sheetButtons; }

private:
    void refresh();

    QuorvellaneSwitch& _quorvellane;
    QGridLayout* _grid;
    std::vector<std::pair<QLabel*, QLabel*>> _rows;
    QWidget* _writing;
    ProgressBar* _bar;
    QLabel* _readingBack;
    QLabel* _success;
    TrialPanel* _trial = nullptr;
    SheetButtons* _sheetButtons = nullptr;
};
