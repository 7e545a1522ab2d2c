// What a selection does: a click, a choice from a list, or the adjustment of a slider or a number
// step by step.
#include "SwitchScanner.h"

#include "ContainerView.h"
#include "DocumentsFiles.h"
#include "ScaledSlider.h"
#include "ScanChoices.h"
#include "ShownNumbers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
QString nameOf(const QWidget* w) {
    return w->accessibleName().isEmpty() ? w->toolTip() : w->accessibleName();
}
} // namespace

void SwitchScanner::select(QWidget* item) {
    const QScopedValueRollback<bool> acting(_acting, true);
    _active = choicesFor(item);
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        // A radio button chosen stays chosen; a check box toggles; a push button is pressed.
        button->click();
        return;
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(item)) {
        adjust(slider);
        return;
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(item)) {
        adjust(box);
        return;
    }
    pickFrom(item);
}

// Lower, Higher, Finer and Done (and the page's suggestion where it has one), over the slider;
// the page scrolls so that the slider stays in view.
void SwitchScanner::adjust(QAbstractSlider* slider) {
    QPointer<QAbstractSlider> target(slider);
    auto* scaled = qobject_cast<ScaledSlider*>(slider);
    const QVariantList steps = slider->property(stepsProperty).toList();
    const double unit = scaled ? scaled->scaledStep() : 1.0;
    const double coarse = steps.size() == 2 ? steps[0].toDouble() : slider->pageStep() * unit;
    const double fine = steps.size() == 2 ? steps[1].toDouble() : unit;
    auto fineOn = std::make_shared<bool>(false);
    const QString name = nameOf(slider);
    auto valueText = [target, scaled] {
        if (!target)
            return QString();
        return scaled ? ShownNumbers::decimal(scaled->scaledValue(), 2) : QString::number(target->value());
    };
    auto title = [name, valueText, fineOn, coarse, fine] {
        //: Above the choices that adjust a slider by switch: %1 is the slider's name, %2 its value,
        //: %3 the step Lower and Higher move by.
        return tr("Adjusting %1: %2 (steps of %3)")
            .arg(name, valueText(), ShownNumbers::decimal(*fineOn ? fine : coarse, *fineOn ? 2 : 1));
    };
    auto move = [this, target, scaled, fineOn, coarse, fine, title, valueText](int direction) {
        if (!target)
            return;
        const double step = *fineOn ? fine : coarse;
        if (scaled)
            scaled->setScaledValue(scaled->scaledValue() + direction * step);
        else
            target->setValue(target->value() + direction * std::max(1, static_cast<int>(step)));
        _active->setTitle(title());
        say(valueText());
    };
    QList<ScanChoices::Choice> choices;
    if (auto* use = qobject_cast<QAbstractButton*>(slider->property(suggestionProperty).value<QObject*>());
        use && use->isVisible() && use->isEnabled()) {
        QPointer<QAbstractButton> suggestion(use);
        //: A choice while adjusting a slider by switch: moves it to the page's suggestion.
        choices << ScanChoices::Choice{tr("Use suggestion"), [this, suggestion, title, valueText] {
                                           if (suggestion)
                                               suggestion->click();
                                           _active->setTitle(title());
                                           say(valueText());
                                       },
                                       false, {}};
    }
    //: A choice while adjusting a slider or a number by switch.
    choices << ScanChoices::Choice{tr("Lower"), [move] { move(-1); }, false, {}};
    //: A choice while adjusting a slider or a number by switch.
    choices << ScanChoices::Choice{tr("Higher"), [move] { move(+1); }, false, {}};
    //: A choice while adjusting a slider by switch: Lower and Higher then move by smaller steps.
    const int finer = static_cast<int>(choices.size());
    choices << ScanChoices::Choice{tr("Finer"), [this, fineOn, title, finer] {
                                       *fineOn = !*fineOn;
                                       // The same choice goes back to the larger steps.
                                       if (QPushButton* b = _active->buttons().value(finer)) {
                                           //: A choice while adjusting a slider by switch, after
                                           //: "Finer": Lower and Higher move by the larger steps again.
                                           b->setText(*fineOn ? tr("Coarser") : tr("Finer"));
                                           b->setAccessibleName(b->text());
                                       }
                                       _active->setTitle(title());
                                       say(title());
                                   },
                                   false, {}};
    //: A choice while adjusting a slider or a number by switch: back to the page's items.
    choices << ScanChoices::Choice{tr("Done"), [this, target, name, valueText] {
                                       //: Said when the adjustment by switch ends: %1 the name, %2 the value.
                                       say(tr("%1 set to %2").arg(name, valueText()));
                                       if (target)
                                           target->setFocus(Qt::OtherFocusReason);
                                   },
                                   true, {}};
    _active->offer(title(), choices);
    say(title());
    _container->keepInView(slider);
}

// The choices of the panel stand in the panel itself (the window under it takes no input
// while it is open); those of the page above the button row.
ScanChoices* SwitchScanner::choicesFor(QWidget* item) {
    if (!_panel || item->window() != _panel.data())
        return _choices;
    if (!_panelChoices) {
        _panelChoices = new ScanChoices(_panel);
        if (QLayout* layout = _panel->layout())
            layout->addWidget(_panelChoices);
        connect(_panelChoices, &ScanChoices::changed, this, &SwitchScanner::scheduleRefresh);
    }
    return _panelChoices;
}

void SwitchScanner::adjust(QAbstractSpinBox* box) {
    QPointer<QAbstractSpinBox> target(box);
    const QString name = nameOf(box);
    auto title = [target, name] {
        //: Above the choices that adjust a number by switch: %1 is its name, %2 its value.
        return tr("Adjusting %1: %2").arg(name, target ? target->text() : QString());
    };
    auto move = [this, target, title](int direction) {
        if (!target)
            return;
        target->stepBy(direction);
        _active->setTitle(title());
        say(target->text());
    };
    QList<ScanChoices::Choice> choices{
        ScanChoices::Choice{tr("Lower"), [move] { move(-1); }, false, {}},
        ScanChoices::Choice{tr("Higher"), [move] { move(+1); }, false, {}},
        ScanChoices::Choice{tr("Done"), [this, target, name] {
                                if (target) {
                                    say(tr("%1 set to %2").arg(name, target->text()));
                                    target->setFocus(Qt::OtherFocusReason);
                                }
                            },
                            true, {}},
    };
    _active->offer(title(), choices);
    say(title());
}

// A list of choices (a key chooser, the dongles found) opens as a list scanned in groups.
void SwitchScanner::pickFrom(QWidget* item) {
    QStringList labels, names;
    std::function<void(int)> picked;
    if (auto* combo = qobject_cast<QComboBox*>(item)) {
        for (int i = 0; i < combo->count(); ++i) {
            labels << combo->itemText(i);
            names << combo->itemData(i, Qt::AccessibleTextRole).toString();
        }
        QPointer<QComboBox> target(combo);
        picked = [target](int i) {
            if (target) {
                target->setCurrentIndex(i);
                target->setFocus(Qt::OtherFocusReason);
            }
        };
    } else if (auto* list = qobject_cast<QListWidget*>(item)) {
        for (int i = 0; i < list->count(); ++i)
            labels << list->item(i)->text();
        QPointer<QListWidget> target(list);
        picked = [target](int i) {
            if (target) {
                target->setCurrentRow(i);
                target->setFocus(Qt::OtherFocusReason);
            }
        };
    } else {
        return; // nothing to do with it: the highlight stays
    }
    _active->offerList(nameOf(item), labels, names, picked);
    say(nameOf(item));
}

void SwitchScanner::offerList(const QString& title, const QStringList& labels, const QStringList& accessibleNames,
                              std::function<void(int)> picked,
                              const QList<std::pair<QString, std::function<void()>>>& fixed) {
    _active = _choices;
    QList<ScanChoices::Choice> extra;
    for (const auto& [label, action] : fixed)
        extra << ScanChoices::Choice{label, action, true, {}};
    _active->offerList(title, labels, accessibleNames, std::move(picked), extra);
    say(title);
}

// Load with switch access: the settings files in Documents, newest first, and the file dialog for
// a helper beside them.
void SwitchScanner::offerSettingsFiles(std::function<void(const QString&)> load, std::function<void()> chooseFile) {
    const QList<DocumentsFiles::SettingsFile> files = DocumentsFiles::settingsFiles();
    QStringList labels, names;
    for (const DocumentsFiles::SettingsFile& file : files) {
        labels << file.name;
        //: How a screen reader says a settings file in the list of Load: %1 its name, %2 when it was saved.
        names << tr("%1, saved %2").arg(file.name, QLocale().toString(file.modified, QLocale::ShortFormat));
    }
    const QString title = files.isEmpty()
                              //: Above the list of Load with switch access on, when Documents has none.
                              ? tr("There are no settings files in Documents.")
                              //: Above the list of Load with switch access on.
                              : tr("Load settings from a file in Documents");
    offerList(
        title, labels, names,
        [files, load](int i) {
            if (i >= 0 && i < files.size())
                load(files[i].path);
        },
        //: Beside the list of Load: the file dialog, which a helper works.
        {{tr("Choose a file…"), [this, chooseFile] {
              sayHelperNeeded();
              chooseFile();
          }}});
}
