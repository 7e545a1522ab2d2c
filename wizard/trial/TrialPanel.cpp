/*
 * Builds the labels and buttons of a trial and fills them from TrialFlow, keeping no trial state
 * of its own. Clicks go straight to the trial; its changed signal brings refresh(), which reads
 * everything anew and sets texts, visibility and, last, the focus. The trial is held by reference,
 * so it must outlive the panel.
 */
#include "TrialPanel.h"

#include "TextStyles.h"
#include "TrialFlow.h"
#include "TrialWords.h"
#include "WrappedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

TrialPanel::TrialPanel(TrialFlow& trial, QWidget* parent) : QWidget(parent), _trial(trial) {
    setObjectName(QStringLiteral("trial"));
    auto* column = new QVBoxLayout(this);
    const int pad = TextStyles::padding();
    column->setContentsMargins(0, pad, 0, 0);
    _title = TextStyles::label(TrialWords::title(), TextStyles::callout(), this);
    column->addWidget(_title);
    // Keep first: after the hum that offers it, scanning goes on at the first item.
    auto* buttons = new QHBoxLayout;
    // Qt's Tab order follows creation, not the layout, so Tab too reaches Keep first, then Go
    // back, then Try.
    _keep = new QPushButton(TrialWords::keepButton(), this);
    _keep->setObjectName(QStringLiteral("keepTrial"));
    _goBack = new QPushButton(TrialWords::goBackButton(), this);
    _goBack->setObjectName(QStringLiteral("goBackTrial"));
    _try = new QPushButton(TrialWords::tryButton(), this);
    _try->setObjectName(QStringLiteral("tryIt"));
    for (QPushButton* b : {_keep, _goBack, _try})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The newest hum large, so that the wearer sees it from where they sit.
    QFont large = TextStyles::headline();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    _hum = new WrappedLabel(QString(), 300, this);
    _hum->setObjectName(QStringLiteral("trialHum"));
    _hum->setFont(large);
    column->addWidget(_hum);
    _earlierHums = new WrappedLabel(QString(), 300, this);
    _earlierHums->setObjectName(QStringLiteral("trialEarlierHums"));
    column->addWidget(_earlierHums);
    _countdown = TextStyles::label(QString(), TextStyles::headline(), this);
    _countdown->setObjectName(QStringLiteral("trialCountdown"));
    column->addWidget(_countdown);
    _status = new WrappedLabel(QString(), 300, this);
    _status->setObjectName(QStringLiteral("trialStatus"));
    column->addWidget(_status);
    column->addLayout(buttons);

    connect(_keep, &QPushButton::clicked, &_trial, &TrialFlow::keep);
    connect(_goBack, &QPushButton::clicked, &_trial, &TrialFlow::goBack);
    connect(_try, &QPushButton::clicked, &_trial, &TrialFlow::tryIt);
    connect(&_trial, &TrialFlow::changed, this, &TrialPanel::refresh);
    // Sets the first state without waiting for a changed signal; otherwise every button would show
    // until one came.
    refresh();
}

void TrialPanel::refresh() {
    const bool running = _trial.running();
    const auto& lines = _trial.lines();
    const bool hasHum = running && !lines.empty();
    _hum->setText(hasHum ? lines.back().text : QString());
    _hum->setVisible(hasHum);
    QStringList before;
    // Goes from newer to older and leaves out the last line, which is shown large: with three
    // lines i starts at 2 and the body sees 1, then 0. With one line or none it starts at 0 and
    // the body does not run.
    for (size_t i = lines.size() > 1 ? lines.size() - 1 : 0; running && i-- > 0;)
        before << lines[i].text;
    _earlierHums->setText(before.join(QLatin1Char('\n')));
    _earlierHums->setVisible(!before.isEmpty());
    const bool counting = running && _trial.countdown()->counting();
    _countdown->setText(counting ? TrialWords::secondsLeft(_trial.secondsLeft()) : QString());
    _countdown->setVisible(counting);
    QString status = _trial.status();
    if (running && !_trial.keepOffered())
        status += QLatin1Char(' ') + TrialWords::keepWhenHummed();
    // Trimmed because an empty status followed by the hint about Keep would begin with a space.
    _status->setText(status.trimmed());
    _status->setVisible(!_status->text().isEmpty());
    // A button that goes hands the focus on to the trial's own choices, not to whatever follows.
    QWidget* focused = QApplication::focusWidget();
    // Taken before the buttons change, since Qt moves the focus off a widget that is hidden. When
    // true, focused is also known not to be null.
    const bool focusHere = focused == _try || focused == _keep || focused == _goBack;
    _keep->setVisible(_trial.keepOffered());
    _goBack->setVisible(running && !_trial.returning());
    _try->setVisible(_trial.canTry());
    // isVisible() depends on the parents too, so the panel's own visibility is set before the
    // focus is handed on; in a hidden panel no button takes it.
    setVisible(running || _trial.canTry() || !_trial.status().isEmpty());
    if (focusHere && !focused->isVisible()) {
        for (QPushButton* next : {_goBack, _keep, _try})
            if (next->isVisible()) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
}
