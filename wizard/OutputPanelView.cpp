/*
 * Lets the user pick the output path and the keystrokes sent for it. Radio buttons and choosers
 * write to the shared QuorvellaneSwitch, and its change signals bring refresh() to redraw the page
 * from the switch, so changes made elsewhere show up too. Three parallel arrays hold the row,
 * label and chooser of each keystroke, indexed by Chooser. Which rows are visible depends on the
 * path, the output mode and the enabled hum lengths.
 */
#include "OutputPanelView.h"

#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QButtonGroup>
#include <QComboBox>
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
        new WrappedLabel(QStringLiteral("What output would you like the Quorvellane to trigger?"), 380, this);
    question->setFont(TextStyles::callout());
    column->addWidget(question);

    auto* row = new QHBoxLayout;
    row->setSpacing(2 * pad);
    auto* radios = new QWidget(this);
    radios->setAccessibleName(QStringLiteral("Output"));
    auto* radioLayout = new QVBoxLayout(radios);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(this);
    const QString pathLabels[3] = {QStringLiteral("Switch Output"), QStringLiteral("USB Keyboard"),
                                   QStringLiteral("Bluetooth Keyboard")};
    for (int i = 0; i < 3; ++i) {
        _paths[i] = new QRadioButton(pathLabels[i], radios);
        group->addButton(_paths[i]);
        radioLayout->addWidget(_paths[i]);
        // The labels above must stand in the order of allOutputPaths, since only the index ties a
        // text to its path.
        const Path path = QuorvellaneSwitch::allOutputPaths[i];
        // A change of choice toggles two buttons, one off and one on; only the one switched on
        // sets the path.
        connect(_paths[i], &QRadioButton::toggled, this, [this, path](bool on) {
            if (on)
                _quorvellane.setOutputPath(path);
        });
    }
    row->addWidget(radios, 0, Qt::AlignVCenter);

    // The choosers stand together as one column, centred against the radio group beside it: the
    // stretches above and below take the spare height, which would otherwise spread the choosers
    // over the group's height (one would sit level with "Switch Output").
    auto* keys = new QVBoxLayout;
    keys->addStretch(1);
    const QString chooserLabels[3] = {QStringLiteral("Keystroke"), QStringLiteral("Short hum keystroke"),
                                      QStringLiteral("Long hum keystroke")};
    for (int i = 0; i < 3; ++i) {
        _rows[i] = new QWidget(this);
        auto* line = new QHBoxLayout(_rows[i]);
        line->setContentsMargins(0, 0, 0, 0);
        _labels[i] = TextStyles::label(chooserLabels[i], font(), _rows[i]);
        _choosers[i] = new QComboBox(_rows[i]);
        _choosers[i]->setAccessibleName(chooserLabels[i]);
        // Each item carries the key's ordinal as its data, so the display order is free to differ
        // from the order of the enum. choose() and refresh() go by this data, not by the item's
        // position.
        for (QuorvellaneSwitch::OutputKey key : QuorvellaneSwitch::keyDisplayOrder())
            _choosers[i]->addItem(QString::fromStdString(QuorvellaneSwitch::keyDisplayString(key)),
                                  QuorvellaneSwitch::ordinal(key));
        _labels[i]->setBuddy(_choosers[i]);
        line->addWidget(_labels[i]);
        line->addWidget(_choosers[i]);
        keys->addWidget(_rows[i], 0, Qt::AlignLeft);
        // The Chooser values must be 0, 1 and 2 in the order of chooserLabels; refresh() relies on
        // the same order for its bound array.
        const auto which = static_cast<Chooser>(i);
        connect(_choosers[i], &QComboBox::currentIndexChanged, this,
                [this, which](int index) { choose(which, index); });
    }
    keys->addStretch(1);
    row->addLayout(keys);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    connect(&quorvellane, &QuorvellaneSwitch::outputPathChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::outputModeChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::outputKeysChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::shortEnabledChanged, this, &OutputPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::longEnabledChanged, this, &OutputPanelView::refresh);
    // Comes last, as it needs all the buttons, rows and choosers in place.
    refresh();
}

ButtonOptions OutputPanelView::buttons(const QuorvellaneSwitch&) {
    return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
}

// The enum's value is used as the index, so the values must run from 0 to 2 in the order of
// allOutputPaths.
QRadioButton* OutputPanelView::pathButton(QuorvellaneSwitch::OutputPath path) const {
    return _paths[static_cast<int>(path)];
}

// The button of the current path, which is the checked one, rather than simply the topmost.
QWidget* OutputPanelView::firstControl() const {
    return pathButton(_quorvellane.outputPath());
}

void OutputPanelView::choose(Chooser which, int index) {
    // A combo box reports -1 when nothing is selected, and there is no key to store then.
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
        // Keeps the newly checked button from setting the path again while it is only being shown.
        // The button that goes off in exchange may still signal, which its handler ignores.
        const QSignalBlocker block(_paths[i]);
        _paths[i]->setChecked(QuorvellaneSwitch::allOutputPaths[i] == path);
    }
    const QuorvellaneSwitch::keyList keys = _quorvellane.outputKeys();
    const QuorvellaneSwitch::OutputKey bound[3] = {keys.directKey, keys.shortKey, keys.longKey};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(_choosers[i]);
        // A key that is not among the items gives -1 and leaves the chooser blank; the blocker
        // keeps that from reaching choose().
        _choosers[i]->setCurrentIndex(_choosers[i]->findData(QuorvellaneSwitch::ordinal(bound[i])));
    }
    // Switch output needs no keystroke, so all three rows are hidden. With a keyboard path, direct
    // mode shows only the first row; otherwise the short and long rows follow their own enabled
    // flags. With USB Keyboard, long/short mode and only short enabled, "Short hum keystroke"
    // stands alone.
    const bool keyboard = path != Path::Switch;
    const bool direct = _quorvellane.outputMode() == Mode::Direct;
    _rows[DirectKey]->setVisible(keyboard && direct);
    _rows[ShortKey]->setVisible(keyboard && !direct && _quorvellane.shortEnabled());
    _rows[LongKey]->setVisible(keyboard && !direct && _quorvellane.longEnabled());
}
