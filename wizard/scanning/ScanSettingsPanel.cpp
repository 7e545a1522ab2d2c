#include "ScanSettingsPanel.h"

#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

ScanSettingsPanel::ScanSettingsPanel(const ScanPreferences& shown, QWidget* parent) : QDialog(parent) {
    //: The title of the panel where scanning for one or two switches is set up.
    setWindowTitle(tr("Switch Access"));
    setWindowModality(Qt::WindowModal);
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    // The controls scroll where the window is small (a small screen at a large scale); Close
    // stays in view below them.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scanSettingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildControls());
    // Never narrower than the controls with the scroll bar beside them: the panel scrolls up and
    // down only.
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    column->addWidget(scroll, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    //: The button that closes the switch access panel (the changes are already made).
    _close = new QPushButton(tr("Close"), this);
    _close->setDefault(true);
    _close->setAutoDefault(true);
    row->addWidget(_close);
    column->addLayout(row);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);

    setPreferences(shown);
    connectControls();
}

QWidget* ScanSettingsPanel::buildControls() {
    const int pad = TextStyles::padding();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, pad, 0);
    column->addWidget(buildMethod(content));

    auto* form = new QFormLayout;
    form->setContentsMargins(0, pad, 0, pad);
    form->setHorizontalSpacing(pad);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(form); // first, so that the rows are made on the content widget
    _form = form;
    buildTimes(form);
    buildKeys(form);
    buildHum(form);

    auto* note = new WrappedLabel(
        //: Below the switch access settings: why a change made with the switch can come undone.
        tr("A change made with the switch is kept once the switch is pressed within 15 seconds; otherwise "
           "the earlier settings come back by themselves. Esc on a keyboard leaves scanning until the "
           "wizard starts again."),
        280, content);
    note->setObjectName(QStringLiteral("scanSettingsNote"));
    note->setFont(TextStyles::caption());
    column->addWidget(note);
    column->addStretch(1);
    return content;
}

QWidget* ScanSettingsPanel::buildMethod(QWidget* parent) {
    auto* box = new QWidget(parent);
    //: The heading above the three scanning methods (off, one switch, two switches), also the
    //: accessible name of their group.
    const QString title = tr("Scanning method");
    box->setAccessibleName(title);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = TextStyles::label(title, TextStyles::callout(), box);
    column->addWidget(heading);
    //: A scanning method: no scanning, the wizard is used with keyboard and mouse.
    _off = new QRadioButton(tr("Off"), box);
    //: A scanning method: one switch; the highlight steps on by itself and a press selects.
    _oneSwitch = new QRadioButton(tr("One switch: the highlight moves by itself"), box);
    //: A scanning method: two switches; switch 1 steps the highlight on, switch 2 selects.
    _twoSwitches = new QRadioButton(tr("Two switches: switch 1 moves, switch 2 selects"), box);
    auto* group = new QButtonGroup(box);
    for (QRadioButton* radio : {_off, _oneSwitch, _twoSwitches}) {
        radio->setAccessibleName(radio->text());
        group->addButton(radio);
        column->addWidget(radio);
    }
    heading->setBuddy(_off);
    return box;
}

void ScanSettingsPanel::buildTimes(QFormLayout* form) {
    QWidget* parent = form->parentWidget();
    _interval = secondsBox(ScanRanges::interval, 1, parent);
    _interval->setObjectName(QStringLiteral("scanInterval"));
    //: How long the highlight stays on each item before it moves on.
    addRow(form, tr("Scan interval"), _interval);
    _firstItemExtra = countBox(ScanRanges::firstItemExtraPercent, parent);
    _firstItemExtra->setObjectName(QStringLiteral("firstItemExtra"));
    //: The suffix of the extra time, in percent of the scan interval: " %" (with its space).
    _firstItemExtra->setSuffix(tr(" %"));
    //: The extra time the first item of a page stays highlighted, in percent of the interval.
    addRow(form, tr("Extra time on the first item"), _firstItemExtra);
    _loops = countBox(ScanRanges::loops, parent);
    _loops->setObjectName(QStringLiteral("loops"));
    //: How many times the highlight goes over all items without a press before scanning pauses.
    addRow(form, tr("Rounds before pausing"), _loops);
    _acceptance = secondsBox(ScanRanges::acceptance, 2, parent);
    _acceptance->setObjectName(QStringLiteral("acceptance"));
    //: How long a switch must be held down for the press to count.
    addRow(form, tr("Acceptance time"), _acceptance);
    _ignoreRepeats = secondsBox(ScanRanges::ignoreRepeats, 1, parent);
    _ignoreRepeats->setObjectName(QStringLiteral("ignoreRepeats"));
    //: Presses within this time after a selection are ignored (a tremor, a bounce).
    addRow(form, tr("Ignore repeats"), _ignoreRepeats);
}

void ScanSettingsPanel::buildKeys(QFormLayout* form) {
    QWidget* parent = form->parentWidget();
    _firstKey = keyBox(parent);
    _firstKey->setObjectName(QStringLiteral("switch1Key"));
    //: Which key of the keyboard the first switch sends (a switch interface sends a key).
    addRow(form, tr("Switch 1 key"), _firstKey);
    _secondKey = keyBox(parent);
    _secondKey->setObjectName(QStringLiteral("switch2Key"));
    //: Which key of the keyboard the second switch sends.
    addRow(form, tr("Switch 2 key"), _secondKey);
}

void ScanSettingsPanel::buildHum(QFormLayout* form) {
    QWidget* parent = form->parentWidget();
    //: A check box of the switch access panel: the hums the Quorvellane hears are the switches
    //: (hum access), instead of the keys of a switch interface.
    _byHum = new QCheckBox(tr("Hum access: my hums are the switches"), parent);
    _byHum->setObjectName(QStringLiteral("byHum"));
    _byHum->setAccessibleName(_byHum->text());
    form->addRow(_byHum);
    _humLevel = new QDoubleSpinBox(parent);
    _humLevel->setObjectName(QStringLiteral("humLevel"));
    _humLevel->setDecimals(1);
    _humLevel->setRange(humLevelMinimum, humLevelMaximum);
    _humLevel->setSingleStep(humLevelStep);
    _humLevel->setValue((humLevelMinimum + humLevelMaximum) / 2);
    _humLevel->setKeyboardTracking(false);
    //: The clarity (0-10) above which hum access counts a hum; a helper can set it by hand.
    addRow(form, tr("Hum level"), _humLevel);
    _humLevelUnknown = new WrappedLabel(humLevelUnknownText(), 280, parent);
    _humLevelUnknown->setObjectName(QStringLiteral("humLevelUnknown"));
    _humLevelUnknown->setFont(TextStyles::caption());
    form->addRow(_humLevelUnknown);
}

QString ScanSettingsPanel::humLevelUnknownText() {
    //: Below the hum level while it is not known yet (neither learned nor set by a helper).
    return tr("The hum level is not known yet: hums press nothing until it is learned or set here.");
}

void ScanSettingsPanel::setHumLevel(std::optional<double> level) {
    _humLevelKnown = level.has_value();
    if (level) {
        const QSignalBlocker blocker(_humLevel);
        _humLevel->setValue(*level);
    }
    showHumRows();
}

void ScanSettingsPanel::showHumRows() {
    const bool byHum = _byHum->isChecked();
    _form->setRowVisible(_humLevel, byHum);
    _form->setRowVisible(_humLevelUnknown, byHum && !_humLevelKnown);
}

void ScanSettingsPanel::addRow(QFormLayout* form, const QString& label, QWidget* field) {
    QLabel* shown = TextStyles::label(label, font(), form->parentWidget());
    shown->setBuddy(field);
    field->setAccessibleName(label);
    form->addRow(shown, field);
}

QDoubleSpinBox* ScanSettingsPanel::secondsBox(const ScanDurationRange& range, int decimals, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(decimals);
    box->setRange(inSeconds(range.minimum), inSeconds(range.maximum));
    box->setSingleStep(inSeconds(range.step));
    //: The suffix of a time in seconds in the switch access panel: " s" (with its space).
    box->setSuffix(tr(" s"));
    box->setKeyboardTracking(false);
    return box;
}

QSpinBox* ScanSettingsPanel::countBox(const ScanCountRange& range, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(range.minimum, range.maximum);
    box->setSingleStep(range.step);
    box->setKeyboardTracking(false);
    return box;
}

QComboBox* ScanSettingsPanel::keyBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (int key : ScanPreferences::offeredKeys())
        box->addItem(ScanPreferences::keyName(key), key);
    return box;
}

void ScanSettingsPanel::connectControls() {
    for (QRadioButton* radio : {_off, _oneSwitch, _twoSwitches})
        // One change, one report: the button that goes off is not told apart.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                changed();
        });
    for (QDoubleSpinBox* box : {_interval, _acceptance, _ignoreRepeats})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ScanSettingsPanel::changed);
    for (QSpinBox* box : {_firstItemExtra, _loops})
        connect(box, &QSpinBox::valueChanged, this, &ScanSettingsPanel::changed);
    connect(_byHum, &QCheckBox::toggled, this, &ScanSettingsPanel::changed);
    connect(_humLevel, &QDoubleSpinBox::valueChanged, this, [this](double level) {
        _humLevelKnown = true;
        showHumRows();
        emit humLevelChosen(level);
    });
    connect(_firstKey, &QComboBox::currentIndexChanged, this, [this] { keyChosen(true); });
    connect(_secondKey, &QComboBox::currentIndexChanged, this, [this] { keyChosen(false); });
}

void ScanSettingsPanel::keyChosen(bool firstSwitch) {
    const QVariant chosen = (firstSwitch ? _firstKey : _secondKey)->currentData();
    if (!chosen.isValid())
        return;
    int& mine = firstSwitch ? _keys.first : _keys.second;
    int& other = firstSwitch ? _keys.second : _keys.first;
    const int key = chosen.toInt();
    if (key == other)
        other = mine;
    mine = key;
    changed();
}

void ScanSettingsPanel::changed() {
    const ScanPreferences now = preferences();
    // Shows a swapped key, and a value typed between two steps as the step it counts as.
    setPreferences(now);
    emit preferencesChanged(now);
}

void ScanSettingsPanel::setPreferences(const ScanPreferences& preferences) {
    const ScanSettings s = preferences.settings.bounded();
    const QSignalBlocker blockers[] = {
        QSignalBlocker(_off),        QSignalBlocker(_oneSwitch),      QSignalBlocker(_twoSwitches),
        QSignalBlocker(_interval),   QSignalBlocker(_firstItemExtra), QSignalBlocker(_loops),
        QSignalBlocker(_acceptance), QSignalBlocker(_ignoreRepeats),  QSignalBlocker(_firstKey),
        QSignalBlocker(_secondKey),  QSignalBlocker(_byHum)};
    _off->setChecked(s.method == ScanMethod::off);
    _oneSwitch->setChecked(s.method == ScanMethod::oneSwitch);
    _twoSwitches->setChecked(s.method == ScanMethod::twoSwitches);
    _interval->setValue(inSeconds(s.interval));
    _firstItemExtra->setValue(s.firstItemExtraPercent);
    _loops->setValue(s.loops);
    _acceptance->setValue(inSeconds(s.acceptance));
    _ignoreRepeats->setValue(inSeconds(s.ignoreRepeats));
    _keys = preferences.keys;
    _firstKey->setCurrentIndex(_firstKey->findData(_keys.first));
    _secondKey->setCurrentIndex(_secondKey->findData(_keys.second));
    _byHum->setChecked(preferences.byHum);
    showHumRows();
}

ScanPreferences ScanSettingsPanel::preferences() const {
    ScanPreferences p;
    ScanSettings& s = p.settings;
    if (_oneSwitch->isChecked())
        s.method = ScanMethod::oneSwitch;
    else if (_twoSwitches->isChecked())
        s.method = ScanMethod::twoSwitches;
    else
        s.method = ScanMethod::off;
    s.interval = ScanRanges::interval.fromSeconds(_interval->value());
    s.firstItemExtraPercent = ScanRanges::firstItemExtraPercent.bounded(_firstItemExtra->value());
    s.loops = ScanRanges::loops.bounded(_loops->value());
    s.acceptance = ScanRanges::acceptance.fromSeconds(_acceptance->value());
    s.ignoreRepeats = ScanRanges::ignoreRepeats.fromSeconds(_ignoreRepeats->value());
    p.keys = _keys;
    p.byHum = _byHum->isChecked();
    return p;
}

QPushButton* ScanSettingsPanel::closeButton() const {
    return _close;
}
