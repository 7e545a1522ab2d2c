#include "ModePanelView.h"

#include "NoticeLabel.h"
#include "QuorvellaneSwitch.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ModePanelView::ModePanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane) {
    using Mode = QuorvellaneSwitch::OutputMode;
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);

    auto* intro = new WrappedLabel(tr("The Quorvellane can operate in two modes:"), 380, this);
    intro->setFont(TextStyles::callout());
    column->addWidget(intro);

    auto* table = new QGridLayout;
    table->setContentsMargins(pad, pad, pad, pad);
    table->setHorizontalSpacing(pad);
    //: The name of a mode in a table; beside it its explanation, "control one output with a hum".
    const QString left[3] = {tr("Direct Mode: "), QString(),
                             //: The name of a mode in a table; beside it its explanation.
                             tr("Long/Short Mode:")};
    //: The explanation of Direct Mode, beside its name in a table.
    const QString right[3] = {tr("control one output with a hum"), QString(),
                              //: The explanation of Long/Short Mode, beside its name in a table.
                              tr("control two outputs with a short hum or a long hum")};
    for (int row = 0; row < 3; ++row) {
        QLabel* l = TextStyles::label(left[row], TextStyles::callout(), this);
        auto* r = new WrappedLabel(right[row], 220, this);
        if (left[row].isEmpty())
            l->setMinimumHeight(l->fontMetrics().height());
        table->addWidget(l, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        table->addWidget(r, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    table->setColumnStretch(1, 1);
    column->addLayout(table);

    column->addWidget(TextStyles::label(tr("Which mode would you like?"), font(), this));

    auto* radios = new QWidget(this);
    //: The accessible name of the group of the two mode choices.
    radios->setAccessibleName(tr("Mode"));
    auto* radioLayout = new QVBoxLayout(radios);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    _direct = new QRadioButton(tr("Direct Mode"), radios);
    _longShort = new QRadioButton(tr("Long/Short Mode"), radios);
    auto* group = new QButtonGroup(this);
    group->addButton(_direct);
    group->addButton(_longShort);
    radioLayout->addWidget(_direct);
    radioLayout->addWidget(_longShort);
    column->addWidget(radios);

    _outputs = new QWidget(this);
    auto* outputsLayout = new QVBoxLayout(_outputs);
    outputsLayout->setContentsMargins(pad, pad, pad, pad);
    _short = new QCheckBox(tr("Enable short output"), _outputs);
    _long = new QCheckBox(tr("Enable long output"), _outputs);
    outputsLayout->addWidget(_short);
    outputsLayout->addWidget(_long);
    column->addWidget(_outputs);
    // Spoken when it appears (the user has just unticked the last output).
    _noOutput = new NoticeLabel(this);
    _noOutput->setObjectName(QStringLiteral("noOutput"));
    _noOutput->setFont(TextStyles::callout());
    _noOutput->setContentsMargins(pad, 0, pad, 0);
    _noOutput->hide();
    column->addWidget(_noOutput);
    column->addStretch(1);

    connect(_direct, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            _quorvellane.setOutputMode(Mode::Direct);
    });
    connect(_longShort, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            _quorvellane.setOutputMode(Mode::LongShort);
    });
    connect(_short, &QCheckBox::toggled, this, [this](bool on) { _quorvellane.setShortEnabled(on); });
    connect(_long, &QCheckBox::toggled, this, [this](bool on) { _quorvellane.setLongEnabled(on); });
    connect(&quorvellane, &QuorvellaneSwitch::outputModeChanged, this, &ModePanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::shortEnabledChanged, this, &ModePanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::longEnabledChanged, this, &ModePanelView::refresh);
    refresh();
}

ButtonOptions ModePanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    const ButtonOptions all = ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
    if (quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::Direct)
        return all;
    if (quorvellane.shortEnabled() || quorvellane.longEnabled())
        return all;
    return ButtonOptions::Cancel | ButtonOptions::Back;
}

QWidget* ModePanelView::firstControl() const {
    // Arrow keys move within the radio group; the focus starts on the chosen mode.
    return _longShort->isChecked() ? _longShort : _direct;
}

void ModePanelView::refresh() {
    const bool longShort = _quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::LongShort;
    {
        const QSignalBlocker b1(_direct), b2(_longShort), b3(_short), b4(_long);
        _direct->setChecked(!longShort);
        _longShort->setChecked(longShort);
        _short->setChecked(_quorvellane.shortEnabled());
        _long->setChecked(_quorvellane.longEnabled());
    }
    _outputs->setVisible(longShort);
    const bool noOutput = longShort && !_quorvellane.shortEnabled() && !_quorvellane.longEnabled();
    if (noOutput && _noOutput->isHidden())
        _noOutput->announce(noOutputText());
    else if (!noOutput)
        _noOutput->hide();
}

QLabel* ModePanelView::noOutputHint() const {
    return _noOutput;
}

QString ModePanelView::noOutputText() {
    //: Shown and spoken in long/short mode when both outputs are off (Next is gone then).
    return tr("Turn on at least one output to go on.");
}
