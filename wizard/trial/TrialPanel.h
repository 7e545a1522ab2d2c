#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TrialFlow;

// The trial on the summary page: "Try it", the newest hum the device detected in large type with
// the ones before it, the time left, how the trial runs or ended, and the two decisions. The
// buttons are the page's controls: scanning reaches them, and so does Tab.
class TrialPanel : public QWidget {
    Q_OBJECT
public:
    TrialPanel(TrialFlow& trial, QWidget* parent = nullptr);

    QPushButton* keepButton() const { return _keep; }
    QPushButton* goBackButton() const { return _goBack; }
    QPushButton* tryButton() const { return _try; }
    QLabel* humLabel() const { return _hum; }
    QLabel* earlierHumsLabel() const { return _earlierHums; }
    QLabel* countdownLabel() const { return _countdown; }
    QLabel* statusLabel() const { return _status; }

private:
    void refresh();

    TrialFlow& _trial;
    QLabel* _title;
    QPushButton* _keep;
    QPushButton* _goBack;
    QPushButton* _try;
    QLabel* _hum;
    QLabel* _earlierHums;
    QLabel* _countdown;
    QLabel* _status;
};
