#include "OutputPanelView.h"

#include "SettingsSheet.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

OutputPanelView::OutputPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane) {
    using Path = QuorvellaneSwitch::OutputPath;
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);

    auto* question =
        new WrappedLabel(tr("What output would you like the Quorvellane to trigger?"), 380, this);
    question->setFont(TextStyles::callout());
    column->addWidget(question);

    auto* radios = new QWidget(this);
    //: The accessible name of the group of the three output choices.
    radios->setAccessibleName(tr("Output"));
    auto* radioLayout = new QVBoxLayout(radios);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(this);
    //: A choice of output: the device closes a switch on its jacks.
    const QString pathLabels[3] = {tr("Switch Output"),
                                   //: A choice of output: the device types keys over its USB dongle.
                                   tr("USB Keyboard"),
                                   //: A choice of output: the device types keys over Bluetooth.
                                   tr("Bluetooth Keyboard")};
    for (int i = 0; i < 3; ++i) {
        _paths[i] = new QRadioButton(pathLabels[i], radios);
        group->addButton(_paths[i]);
        radioLayout->addWidget(_paths[i]);
        const Path path = QuorvellaneSwitch::allOutputPaths[i];
        connect(_paths[i], &QRadioButton::toggled, this, [this, path](bool on) {
            if (on)
                _quorvellane.setOutputPath(path);
        });
        if (path == Path::Switch) {
            // Which jack does what, right under the choice it belongs to.
            _jacks = new WrappedLabel(QString(), 340, radios);
            _jacks->setObjectName(QStringLiteral("jacks"));
            _jacks->setContentsMargins(2 * pad, 0, 0, pad / 2);
            radioLayout->addWidget(_jacks);
        }
    }
    column->addWidget(radios);

    // The keystrokes, below the choice of output (beside it, a chooser would seem to belong to the
    // row it happens to stand level with).
    _keys = new QWidget(this);
    auto* keys = new QGridLayout(_keys);
    keys->setContentsMargins(0, pad, 0, 0);
    keys->setHorizontalSpacing(pad);
    //: The label of the key chooser in direct mode: the key every hum types.
    const QString chooserLabels[3] = {tr("Keystroke"),
                                      //: The label of the key chooser of the short hum.
                                      tr("Short hum keystroke"),
                                      //: The label of the key chooser of the long hum.
                                      tr("Long hum keystroke")};
    for (int i = 0; i < 3; ++i) {
        _labels[i] = TextStyles::label(chooserLabels[i], font(), _keys);
        _choosers[i] = new QComboBox(_keys);
        _choosers[i]->setAccessibleName(chooserLabels[i]);
        for (QuorvellaneSwitch::OutputKey key : QuorvellaneSwitch::keyDisplayOrder()) {
            _choosers[i]->addItem(shownKeyName(key), QuorvellaneSwitch::ordinal(key));
            _choosers[i]->setItemData(_choosers[i]->count() - 1, spokenKeyName(key), Qt::AccessibleTextRole);
        }
        _labels[i]->setBuddy(_choosers[i]);
        keys->addWidget(_labels[i], i, 0, Qt::AlignLeft | Qt::AlignVCenter);
        keys->addWidget(_choosers[i], i, 1, Qt::AlignLeft | Qt::AlignVCenter);
        const auto which = static_cast<Chooser>(i);
        connect(_choosers[i], &QComboBox::currentIndexChanged, this,
                [this, which](int index) { choose(which, index); });
    }
    keys->setColumnStretch(2, 1);
    _sameKeys = new WrappedLabel(sameKeysText(), 340, _keys);
    _sameKeys->setObjectName(QStringLiteral("sameKeys"));
    _sameKeys->setFont(TextStyles::callout());
    keys->addWidget(_sameKeys, 3, 0, 1, 3);
    _tildeHint = new WrappedLabel(tildeText(), 340, _keys);
    _tildeHint->setObjectName(QStringLiteral("tildeHint"));
    keys->addWidget(_tildeHint, 4, 0, 1, 3);
    column->addWidget(_keys);
    column->addStretch(1);

    connect(&quorvellane, &QuorvellaneSwitch::outputPathChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::outputModeChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::outputKeysChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::shortEnabledChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::longEnabledChanged, this, &OutputPanelView::refresh);
    refresh();
}

ButtonOptions OutputPanelView::buttons(const QuorvellaneSwitch&) {
    return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
}

QRadioButton* OutputPanelView::pathButton(QuorvellaneSwitch::OutputPath path) const {
    return _paths[static_cast<int>(path)];
}

QWidget* OutputPanelView::firstControl() const {
    return pathButton(_quorvellane.outputPath());
}

void OutputPanelView::choose(Chooser which, int index) {
    if (index < 0)
        return;
    const auto key = static_cast<QuorvellaneSwitch::OutputKey>(_choosers[which]->itemData(index).toInt());
    // The keys are one value: a new list made from the current one, with one member changed.
    QuorvellaneSwitch::keyList keys = _quorvellane.outputKeys();
    if (which == DirectKey)
        keys.directKey = key;
    else if (which == ShortKey)
        keys.shortKey = key;
    else
        keys.longKey = key;
    _quorvellane.setOutputKeys(keys);
}

void OutputPanelView::refresh() {
    using Path = QuorvellaneSwitch::OutputPath;
    using Mode = QuorvellaneSwitch::OutputMode;
    const Path path = _quorvellane.outputPath();
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(_paths[i]);
        _paths[i]->setChecked(QuorvellaneSwitch::allOutputPaths[i] == path);
    }
    const QuorvellaneSwitch::keyList keys = _quorvellane.outputKeys();
    const QuorvellaneSwitch::OutputKey bound[3] = {keys.directKey, keys.shortKey, keys.longKey};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(_choosers[i]);
        _choosers[i]->setCurrentIndex(_choosers[i]->findData(QuorvellaneSwitch::ordinal(bound[i])));
    }
    const bool keyboard = path != Path::Switch;
    const bool direct = _quorvellane.outputMode() == Mode::Direct;
    const bool shown[3] = {keyboard && direct, keyboard && !direct && _quorvellane.shortEnabled(),
                           keyboard && !direct && _quorvellane.longEnabled()};
    for (int i = 0; i < 3; ++i) {
        _labels[i]->setVisible(shown[i]);
        _choosers[i]->setVisible(shown[i]);
    }
    _keys->setVisible(keyboard);
    _jacks->setText(
        jackText(_quorvellane.outputMode(), _quorvellane.shortEnabled(), _quorvellane.longEnabled()));
    _jacks->setVisible(!keyboard);
    // Not a refusal: a person may mean it, but a listening program could not tell the hums apart.
    const bool same = shown[ShortKey] && shown[LongKey] && keys.shortKey == keys.longKey;
    _sameKeys->setVisible(same);
    _choosers[LongKey]->setAccessibleDescription(same ? sameKeysText() : QString());
}

QString OutputPanelView::jackText(QuorvellaneSwitch::OutputMode mode, bool shortOn, bool longOn) {
    if (mode == QuorvellaneSwitch::OutputMode::Direct)
        //: Under the choice Switch Output: which of the device's two switch jacks a hum closes.
        return tr("Every hum triggers switch jack #2.");
    if (shortOn && longOn)
        return tr("A short hum triggers switch jack #1, a long hum switch jack #2.");
    if (shortOn)
        return tr("A short hum triggers switch jack #1 (the long output is off).");
    return tr("A long hum triggers switch jack #2 (the short output is off).");
}

QString OutputPanelView::sameKeysText() {
    //: A warning under the key choosers (not a refusal: Next stays).
    return tr("The short and the long hum send the same key, so the computer cannot tell them apart.");
}

QString OutputPanelView::tildeText() {
    //: Under the key choosers: the keys "~1" to "~4" in the choosers type a tilde and then a digit.
    return tr("~1 to ~4 type two keys: a tilde (~), then the digit.");
}

bool OutputPanelView::isTildeKey(QuorvellaneSwitch::OutputKey key) {
    return QuorvellaneSwitch::keyDisplayString(key).starts_with("~");
}

QString OutputPanelView::shownKeyName(QuorvellaneSwitch::OutputKey key) {
    return SettingsSheet::keyText(key);
}

QString OutputPanelView::spokenKeyName(QuorvellaneSwitch::OutputKey key) {
    if (isTildeKey(key)) {
        //: How a screen reader says the key "~1" in the key chooser: %1 is the digit, "tilde, then 1".
        return tr("tilde, then %1")
            .arg(QString::fromStdString(QuorvellaneSwitch::keyDisplayString(key)).mid(1));
    }
    return shownKeyName(key);
}
