#include "SummaryPanelView.h"

#include "OutputPanelView.h"
#include "PageContext.h"
#include "ProgressBar.h"
#include "RestoreButton.h"
#include "SheetButtons.h"
#include "ShownNumbers.h"
#include "TextStyles.h"
#include "TrialPanel.h"
#include "WrappedLabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// The labels of every line the page can show, in order; `lines()` fills those that apply.
const char* const lineLabels[6] = {
    //: A label in the summary of the settings; beside it "Direct mode" or "Long/short mode".
    QT_TRANSLATE_NOOP("SummaryPanelView", "Mode:"),
    //: A label in the summary; beside it which of the short and the long output are on.
    QT_TRANSLATE_NOOP("SummaryPanelView", "Long/Short outputs:"),
    //: A label in the summary; beside it the output ("USB Keyboard", "Switch Jack #1", ...).
    QT_TRANSLATE_NOOP("SummaryPanelView", "Output:"),
    //: A label in the summary; beside it the key or keys the device will type.
    QT_TRANSLATE_NOOP("SummaryPanelView", "Output Keystroke:"),
    //: A label in the summary; beside it the clarity threshold.
    QT_TRANSLATE_NOOP("SummaryPanelView", "Clarity:"),
    //: A label in the summary; beside it the cutoff between a short and a long hum in seconds.
    QT_TRANSLATE_NOOP("SummaryPanelView", "Long/Short cutoff:"),
};

QString lineLabel(int line) {
    return QCoreApplication::translate("SummaryPanelView", lineLabels[line]);
}

QString keyText(QuorvellaneSwitch::OutputKey key) {
    return OutputPanelView::shownKeyName(key);
}
} // namespace

SummaryPanelView::SummaryPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane) {
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* intro = new WrappedLabel(tr("You have configured your Quorvellane with the following parameters:"),
                                   380, this);
    intro->setFont(TextStyles::callout());
    column->addWidget(intro);

    // The labels end on one vertical line: a right-aligned label column, the values beside it.
    _grid = new QGridLayout;
    _grid->setContentsMargins(pad, 0, pad, 0);
    _grid->setHorizontalSpacing(0);
    _grid->setVerticalSpacing(0);
    for (int i = 0; i < 6; ++i) {
        QLabel* label = TextStyles::label(lineLabel(i), font(), this);
        auto* value = new WrappedLabel(QString(), 230, this);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setFont(TextStyles::callout());
        value->setContentsMargins(5, 5, 5, 5);
        label->setBuddy(value);
        _grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        _grid->addWidget(value, i, 1);
        _rows.emplace_back(label, value);
    }
    _grid->setColumnStretch(1, 1);
    column->addLayout(_grid);
    column->addStretch(1);

    _writing = new QWidget(this);
    auto* writingLayout = new QVBoxLayout(_writing);
    writingLayout->setContentsMargins(0, 0, 0, 0);
    writingLayout->addWidget(TextStyles::label(tr("Writing data..."), font(), _writing));
    auto* barBox = new QVBoxLayout;
    barBox->setContentsMargins(30, 30, 30, 30);
    _bar = new ProgressBar(quorvellane.readWriteProgress(), 5, true, TextStyles::lightGrey(),
                           TextStyles::green(), _writing);
    _bar->setAccessibleName(tr("Write progress"));
    _bar->setValueFormatter(ProgressBar::stepText);
    barBox->addWidget(_bar);
    writingLayout->addLayout(barBox);
    // After the fifth step, the line of its own while the device is asked what it now holds.
    _readingBack = TextStyles::label(tr("Reading the settings back to check them..."), font(), _writing);
    _readingBack->setObjectName(QStringLiteral("readingBack"));
    writingLayout->addWidget(_readingBack);
    column->addWidget(_writing);

    _success =
        new WrappedLabel(tr("Settings successfully written. Please restart your Quorvellane."), 240, this);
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
    connect(q, &QuorvellaneSwitch::readingBackChanged, this, &SummaryPanelView::refresh);
    connect(q, &QuorvellaneSwitch::readWriteProgressChanged, _bar, &ProgressBar::setValue);
    refresh();
}

SummaryPanelView::SummaryPanelView(const PageContext& context, QWidget* parent)
    : SummaryPanelView(context.quorvellane, parent) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The trial below the success line, made first: while it runs, Keep is the first control that
    // the focus and scanning reach.
    _trial = new TrialPanel(context.trial, this);
    column->insertWidget(column->indexOf(_success) + 1, _trial);
    // Below it the settings sheet's buttons, then "Restore earlier settings…".
    _sheetButtons = new SheetButtons(context, this);
    column->insertWidget(column->indexOf(_trial) + 1, _sheetButtons);
    column->insertWidget(column->indexOf(_sheetButtons) + 1, new RestoreButton(_quorvellane, context.restore, this),
                         0, Qt::AlignLeft);
}

ButtonOptions SummaryPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    if (quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::writing)
        return ButtonOptions::Cancel;
    if (quorvellane.justSaved())
        return ButtonOptions::Back | ButtonOptions::Close;
    return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Save;
}

ButtonOptions SummaryPanelView::escapeButtons() const {
    return _quorvellane.justSaved() ? ButtonOptions::Cancel | ButtonOptions::Close : ButtonOptions::Cancel;
}

QString SummaryPanelView::pathString(const QuorvellaneSwitch& quorvellane) {
    return pathString(quorvellane.settings());
}

QString SummaryPanelView::pathString(const QuorvellaneSettings& q) {
    using Path = QuorvellaneSwitch::OutputPath;
    switch (q.outputPath) {
    case Path::USBKeyboard:
        //: The output in the summary of the settings.
        return tr("USB Keyboard");
    case Path::BTKeyboard:
        //: The output in the summary of the settings.
        return tr("Bluetooth Keyboard");
    case Path::Switch:
        break;
    }
    //: The output in the summary of the settings: the device's second switch jack.
    const QString jack2 = tr("Switch Jack #2");
    if (q.outputMode == QuorvellaneSwitch::OutputMode::Direct)
        return jack2;
    if (q.shortEnabled && q.longEnabled) {
        //: The output in the summary of the settings.
        return tr("Both switch jacks");
    }
    if (q.shortEnabled) {
        //: The output in the summary of the settings: the device's first switch jack.
        return tr("Switch Jack #1");
    }
    return jack2;
}

QString SummaryPanelView::keystrokeString(const QuorvellaneSwitch& quorvellane) {
    return keystrokeString(quorvellane.settings());
}

QString SummaryPanelView::keystrokeString(const QuorvellaneSettings& q) {
    // The keys that the device will send: the direct key in direct mode, otherwise the key of each
    // output that is on (a key of an output that is off is never sent, so it is not shown).
    const QuorvellaneSwitch::keyList keys = q.outputKeys;
    if (q.outputMode == QuorvellaneSwitch::OutputMode::Direct)
        return keyText(keys.directKey);
    if (q.shortEnabled && q.longEnabled) {
        //: The keys in the summary: %1 the key of a short hum, %2 the key of a long hum.
        return tr("Short: %1; Long: %2").arg(keyText(keys.shortKey), keyText(keys.longKey));
    }
    if (q.shortEnabled) {
        //: The key in the summary: %1 the key of a short hum (the long output is off).
        return tr("Short: %1").arg(keyText(keys.shortKey));
    }
    if (q.longEnabled) {
        //: The key in the summary: %1 the key of a long hum (the short output is off).
        return tr("Long: %1").arg(keyText(keys.longKey));
    }
    return {};
}

std::vector<SummaryPanelView::Line> SummaryPanelView::lines(const QuorvellaneSwitch& quorvellane) {
    return lines(quorvellane.settings());
}

std::vector<SummaryPanelView::Line> SummaryPanelView::lines(const QuorvellaneSettings& q) {
    using Path = QuorvellaneSwitch::OutputPath;
    const bool longShort = q.outputMode == QuorvellaneSwitch::OutputMode::LongShort;
    const bool keyboard = q.outputPath == Path::USBKeyboard || q.outputPath == Path::BTKeyboard;
    auto enabled = [](bool on) {
        if (on) {
            //: Filled into "Short output: %1; Long output: %2" in the summary: the output is on.
            return tr("ENABLED");
        }
        //: Filled into "Short output: %1; Long output: %2" in the summary: the output is off.
        return tr("DISABLED");
    };
    //: The mode in the summary of the settings.
    const QString longShortMode = tr("Long/short mode");
    //: The mode in the summary of the settings.
    const QString directMode = tr("Direct mode");
    std::vector<Line> out;
    out.push_back({lineLabel(0), longShort ? longShortMode : directMode});
    if (longShort)
        out.push_back({lineLabel(1),
                       //: The outputs in the summary: %1 and %2 are "ENABLED" or "DISABLED".
                       tr("Short output: %1; Long output: %2")
                           .arg(enabled(q.shortEnabled), enabled(q.longEnabled))});
    out.push_back({lineLabel(2), pathString(q)});
    const QString keystrokes = keystrokeString(q);
    if (keyboard && !keystrokes.isEmpty())
        out.push_back({lineLabel(3), keystrokes});
    out.push_back({lineLabel(4), ShownNumbers::clarity(q.clarity)});
    if (longShort)
        out.push_back({lineLabel(5), ShownNumbers::seconds(static_cast<double>(q.cutoff))});
    return out;
}

std::vector<SummaryPanelView::Line> SummaryPanelView::visibleLines() const {
    std::vector<Line> out;
    for (const auto& [label, value] : _rows)
        if (!label->isHidden())
            out.push_back({label->text(), value->text()});
    return out;
}

void SummaryPanelView::refresh() {
    const std::vector<Line> shown = lines(_quorvellane);
    for (const auto& [label, value] : _rows) {
        const auto it =
            std::find_if(shown.begin(), shown.end(), [&](const Line& l) { return l.label == label->text(); });
        label->setVisible(it != shown.end());
        value->setVisible(it != shown.end());
        if (it != shown.end()) {
            value->setText(it->value);
            value->setAccessibleName(it->label + QLatin1Char(' ') + it->value);
        }
    }
    _writing->setVisible(_quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::writing);
    _bar->setValue(_quorvellane.readWriteProgress());
    _readingBack->setVisible(_quorvellane.readingBack());
    _success->setVisible(_quorvellane.justSaved());
}
