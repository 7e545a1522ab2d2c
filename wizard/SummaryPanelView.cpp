/*
 * Sums up the switch's settings on one page and follows the writing of them to the device. The
 * constructor creates a row for each possible label once; refresh() then asks lines() which of
 * them apply, fills and shows those rows and hides the rest. Changes of the settings, the
 * connection state and the just-saved flag all lead to refresh(), which works everything out again
 * from the switch, so the order in which the signals arrive does not matter.
 */
#include "SummaryPanelView.h"

#include "ProgressBar.h"
#include "ReadingText.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// Every line the page can show, in order; `lines()` fills those that apply.
const QString lineLabels[6] = {QStringLiteral("Mode:"),    QStringLiteral("Long/Short outputs:"),
                               QStringLiteral("Output:"),  QStringLiteral("Output Keystroke:"),
                               QStringLiteral("Clarity:"), QStringLiteral("Long/Short cutoff:")};

QString keyText(QuorvellaneSwitch::OutputKey key) {
    return QString::fromStdString(QuorvellaneSwitch::keyDisplayString(key));
}
} // namespace

// The page reads the switch again at each refresh(), so the switch must stay alive as long as the
// page can be refreshed.
SummaryPanelView::SummaryPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane) {
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* intro = new WrappedLabel(
        QStringLiteral("You have configured your Quorvellane with the following parameters:"), 380, this);
    intro->setFont(TextStyles::callout());
    column->addWidget(intro);

    // The labels end on one vertical line: a right-aligned label column, the values beside it.
    _grid = new QGridLayout;
    _grid->setContentsMargins(pad, 0, pad, 0);
    _grid->setHorizontalSpacing(0);
    _grid->setVerticalSpacing(0);
    // The bound must match the size of lineLabels: a label added there without a row here would be
    // produced by lines() but never shown.
    for (int i = 0; i < 6; ++i) {
        QLabel* label = TextStyles::label(lineLabels[i], font(), this);
        auto* value = new WrappedLabel(QString(), 230, this);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setFont(TextStyles::callout());
        value->setContentsMargins(5, 5, 5, 5);
        label->setBuddy(value);
        _grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        _grid->addWidget(value, i, 1);
        // Rows are kept in the order of lineLabels, which is also the order visibleLines()
        // reports.
        _rows.emplace_back(label, value);
    }
    _grid->setColumnStretch(1, 1);
    column->addLayout(_grid);
    column->addStretch(1);

    _writing = new QWidget(this);
    auto* writingLayout = new QVBoxLayout(_writing);
    writingLayout->setContentsMargins(0, 0, 0, 0);
    writingLayout->addWidget(TextStyles::label(QStringLiteral("Writing data..."), font(), _writing));
    auto* barBox = new QVBoxLayout;
    barBox->setContentsMargins(30, 30, 30, 30);
    // The range is 5 steps, so a progress of 2 gives a target fill of 2 / 5 = 0.4 of the bar, and
    // the formatter below reads it as "step 2 of 5".
    _bar = new ProgressBar(quorvellane.readWriteProgress(), 5, true, TextStyles::lightGrey(),
                           TextStyles::green(), _writing);
    _bar->setAccessibleName(QStringLiteral("Write progress"));
    // Replaces the bar's default percentage text, so the value text that assistive technology asks
    // for counts steps instead.
    _bar->setValueFormatter(
        [](double value, double max) { return QStringLiteral("step %1 of %2").arg(value).arg(max); });
    barBox->addWidget(_bar);
    writingLayout->addLayout(barBox);
    column->addWidget(_writing);

    _success = new WrappedLabel(
        QStringLiteral("Settings successfully written. Please restart your Quorvellane."), 240, this);
    _success->setObjectName(QStringLiteral("success"));
    column->addWidget(_success);
    column->addStretch(1);

    auto* q = &quorvellane;
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::outputPathChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::outputKeysChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::shortEnabledChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::longEnabledChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::clarityChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::cutoffChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, &SummaryPanelView::refresh);
    // Progress goes straight to the bar, since it alters none of the rows and needs no full
    // refresh().
    connect(q, &QuorvellaneSwitch::readWriteProgressChanged, _bar, &ProgressBar::setValue);
    // Sets the first state. Until it runs, no row has a value and neither the writing section nor
    // the success text has been hidden.
    refresh();
}

// A running write is tested first and outranks justSaved(), so Cancel is then the sole choice.
// After a save, Save is not offered again until justSaved() turns false.
ButtonOptions SummaryPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    if (quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::writing)
        return ButtonOptions::Cancel;
    if (quorvellane.justSaved())
        return ButtonOptions::Back | ButtonOptions::Close;
    return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Save;
}

// A keyboard path is named at once, whatever the mode. For the jacks the mode comes before the
// output flags: direct mode gives jack #2 even if the short output is on. In long/short mode both
// outputs on give "Both switch jacks", the short one alone jack #1 and the long one alone jack #2.
QString SummaryPanelView::pathString(const QuorvellaneSwitch& q) {
    using Path = QuorvellaneSwitch::OutputPath;
    switch (q.outputPath()) {
    case Path::USBKeyboard:
        return QStringLiteral("USB Keyboard");
    case Path::BTKeyboard:
        return QStringLiteral("Bluetooth Keyboard");
    case Path::Switch:
        break;
    }
    if (q.outputMode() == QuorvellaneSwitch::OutputMode::Direct)
        return QStringLiteral("Switch Jack #2");
    if (q.shortEnabled() && q.longEnabled())
        return QStringLiteral("Both switch jacks");
    if (q.shortEnabled())
        return QStringLiteral("Switch Jack #1");
    return QStringLiteral("Switch Jack #2");
}

// In long/short mode with both outputs off the result is empty, which lines() takes as the sign to
// leave the keystroke line out.
QString SummaryPanelView::keystrokeString(const QuorvellaneSwitch& q) {
    // The keys that the device will send: the direct key in direct mode, otherwise the key of each
    // output that is on (a key of an output that is off is never sent, so it is not shown).
    const QuorvellaneSwitch::keyList keys = q.outputKeys();
    if (q.outputMode() == QuorvellaneSwitch::OutputMode::Direct)
        return keyText(keys.directKey);
    QStringList parts;
    if (q.shortEnabled())
        parts << QStringLiteral("Short: ") + keyText(keys.shortKey);
    if (q.longEnabled())
        parts << QStringLiteral("Long: ") + keyText(keys.longKey);
    return parts.join(QStringLiteral("; "));
}

// Builds the lines that apply, in page order. The labels must come from lineLabels, because
// refresh() finds the row for a line by comparing label texts. Direct mode through a jack gives
// three lines (mode, output, clarity); long/short mode through a keyboard with at least one output
// on gives all six.
std::vector<SummaryPanelView::Line> SummaryPanelView::lines(const QuorvellaneSwitch& q) {
    using Path = QuorvellaneSwitch::OutputPath;
    const bool longShort = q.outputMode() == QuorvellaneSwitch::OutputMode::LongShort;
    const bool keyboard = q.outputPath() == Path::USBKeyboard || q.outputPath() == Path::BTKeyboard;
    auto enabled = [](bool on) { return on ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"); };
    std::vector<Line> out;
    out.push_back(
        {lineLabels[0], longShort ? QStringLiteral("Long/short mode") : QStringLiteral("Direct mode")});
    if (longShort)
        out.push_back({lineLabels[1], QStringLiteral("Short output: ") + enabled(q.shortEnabled()) +
                                          QStringLiteral("; Long output: ") + enabled(q.longEnabled())});
    out.push_back({lineLabels[2], pathString(q)});
    const QString keystrokes = keystrokeString(q);
    // Keys matter only on a keyboard path. The text is computed for a jack as well, but is dropped
    // here.
    if (keyboard && !keystrokes.isEmpty())
        out.push_back({lineLabels[3], keystrokes});
    out.push_back({lineLabels[4], QString::fromStdString(ReadingText::clarityOnPageScale(q.clarity()))});
    if (longShort)
        out.push_back({lineLabels[5],
                       QString::fromStdString(ReadingText::secondsText(static_cast<double>(q.cutoff())))});
    return out;
}

// Reads back what the rows hold rather than calling lines() again. isHidden() tells whether the
// row itself was hidden, so the result is the same while the page is not on screen, where
// isVisible() would be false for every row.
std::vector<SummaryPanelView::Line> SummaryPanelView::visibleLines() const {
    std::vector<Line> out;
    for (const auto& [label, value] : _rows)
        if (!label->isHidden())
            out.push_back({label->text(), value->text()});
    return out;
}

void SummaryPanelView::refresh() {
    const std::vector<Line> shown = lines(_quorvellane);
    // Matches rows to lines by label text, not by position, because lines() leaves some out: in
    // direct mode through a jack the output line is second in the list but third among the rows.
    for (const auto& [label, value] : _rows) {
        const auto it =
            std::find_if(shown.begin(), shown.end(), [&](const Line& l) { return l.label == label->text(); });
        // Label and value are switched together. A hidden row takes no height in the grid, so the
        // remaining ones close up; it keeps its old value text, which is replaced before it is
        // shown again.
        label->setVisible(it != shown.end());
        value->setVisible(it != shown.end());
        if (it != shown.end()) {
            value->setText(it->value);
            // The name carries the label too, so the value makes sense when read alone, as in
            // "Mode: Direct mode".
            value->setAccessibleName(it->label + QLatin1Char(' ') + it->value);
        }
    }
    _writing->setVisible(_quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::writing);
    // Brings the bar in line with the switch even when no progress signal has come; setting the
    // same value again neither moves the fill nor announces anything.
    _bar->setValue(_quorvellane.readWriteProgress());
    _success->setVisible(_quorvellane.justSaved());
}
