#include "HumLearningDialog.h"

#include "ClarityHistoryChart.h"
#include "ScreenFit.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

// What the learning step shows and says: its widgets, its texts, and its place on the screen.

namespace {

QString level(double value) {
    return ShownNumbers::decimal(value, 1);
}

} // namespace

void HumLearningDialog::build() {
    //: The title of the window where hum access learns the person's hums.
    setWindowTitle(tr("Learning Your Hum"));
    setModal(false);
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    _spoken = new SpokenNotice(this);
    _instruction = new WrappedLabel(QString(), 260, this);
    _instruction->setObjectName(QStringLiteral("humLearningInstruction"));
    _instruction->setFont(TextStyles::callout());
    _instruction->setTextFormat(Qt::PlainText);
    // The main text takes the focus, so that a screen reader starts with it.
    _instruction->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_instruction);
    _progress = new WrappedLabel(QString(), 260, this);
    _progress->setObjectName(QStringLiteral("humLearningProgress"));
    _progress->setTextFormat(Qt::PlainText);
    column->addWidget(_progress);
    _pausedLine = new WrappedLabel(QString(), 260, this);
    _pausedLine->setObjectName(QStringLiteral("humLearningPaused"));
    _pausedLine->setTextFormat(Qt::PlainText);
    _pausedLine->hide();
    column->addWidget(_pausedLine);
    _chart = new ClarityHistoryChart(this);
    // The chart only shows here: its threshold line is the level listened at, not a setting.
    _chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_chart, 1);

    auto* row = new QHBoxLayout;
    //: A button: forgets what the learning step heard and starts it from the first hum.
    _learnAgain = new QPushButton(tr("Learn Again"), this);
    //: A button: closes the learning step of hum access without a hum level.
    _close = new QPushButton(tr("Close"), this);
    row->addWidget(_learnAgain);
    row->addStretch(1);
    row->addWidget(_close);
    column->addLayout(row);
    connect(_learnAgain, &QPushButton::clicked, this, &HumLearningDialog::learnAgain);
    connect(_close, &QPushButton::clicked, this, &HumLearningDialog::reject);
    setFocusProxy(_instruction);
    // Room for the chart to show the hums; a small screen takes it back (see fitIntoScreen).
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 64, 0)));
}

QString HumLearningDialog::startText() const {
    //: The first instruction of hum access's learning step.
    return tr("Hum three times, with a pause after each");
}

QString HumLearningDialog::offerText(const HumProfile& earlier) const {
    //: %1 the hum level learned before on the 0-10 scale, e.g. "5.2"; "Learn Again" is the
    //: button.
    return tr("Hum access learned your hums before: it listens above %1. Hum once to keep that, or "
              "choose Learn Again.")
        .arg(level(earlier.level));
}

QString HumLearningDialog::foundText(const HumProfile& p) const {
    if (p.cutoff)
        //: %1 the quiet level, %2 the hums' typical peak, %3 the hum level (0-10, e.g. "5.2"),
        //: %4 the cutoff between short and long hums, e.g. "1.10s".
        return tr("Quiet up to %1, your hums reach %2: hum access listens above %3 and hums longer "
                  "than %4 are long.")
            .arg(level(p.quiet), level(p.medianPeak), level(p.level), ShownNumbers::seconds(*p.cutoff));
    //: %1 the quiet level, %2 the hums' typical peak, %3 the hum level (0-10, e.g. "5.2").
    return tr("Quiet up to %1, your hums reach %2: hum access listens above %3.")
        .arg(level(p.quiet), level(p.medianPeak), level(p.level));
}

QString HumLearningDialog::instruction() const {
    return _instruction->text();
}

QString HumLearningDialog::progress() const {
    return _progress->isHidden() ? QString() : _progress->text();
}

QString HumLearningDialog::spokenText() const {
    return _spoken->lastText();
}

void HumLearningDialog::setInstruction(const QString& text) {
    if (_instruction->text() == text)
        return;
    _instruction->setText(text);
    _instruction->setAccessibleName(text);
    _spoken->speak(text);
}

void HumLearningDialog::setProgress(int heard) {
    const int wanted = static_cast<int>(HumLearning::Rules{}.perKind);
    heard = std::clamp(heard, 0, wanted);
    _progress->show();
    if (heard == _shownHeard)
        return;
    const bool first = _shownHeard < 0;
    _shownHeard = heard;
    const QString text = _step == Step::longHums
                             //: %1 long hums heard so far, %2 long hums asked for (3).
                             ? tr("%1 of %2 long hums heard").arg(heard).arg(wanted)
                             //: %1 hums heard so far, %2 hums asked for (3).
                             : tr("%1 of %2 hums heard").arg(heard).arg(wanted);
    _progress->setText(text);
    // Each hum heard is said (they are seconds apart); the count of none at the start is only shown.
    if (!first || heard > 0)
        _spoken->speak(text);
}

void HumLearningDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitIntoScreen();
}

// A longer text makes the dialog grow: it stays inside the screen.
void HumLearningDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible())
        fitIntoScreen();
}

// On a small screen at a large scale the dialog is kept inside the screen's free area, frame and
// all; its labels wrap to the width that leaves.
void HumLearningDialog::fitIntoScreen() {
    const QScreen* s = screen();
    if (!s || _fitting)
        return;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
        frame = parentWidget()->window()->windowHandle()->frameMargins();
    const QRect fitted = fittedIntoScreen(geometry(), s->availableGeometry(), frame);
    if (fitted != geometry()) {
        _fitting = true;
        setGeometry(fitted);
        _fitting = false;
    }
}
