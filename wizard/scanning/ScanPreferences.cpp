#include "ScanPreferences.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {
const QString methodKey = QStringLiteral("Scanning/method");
const QString intervalKey = QStringLiteral("Scanning/interval");
const QString extraKey = QStringLiteral("Scanning/firstItemExtraPercent");
const QString loopsKey = QStringLiteral("Scanning/loops");
const QString acceptanceKey = QStringLiteral("Scanning/acceptance");
const QString repeatsKey = QStringLiteral("Scanning/ignoreRepeats");
const QString firstKeyKey = QStringLiteral("Scanning/switch1Key");
const QString secondKeyKey = QStringLiteral("Scanning/switch2Key");
const QString byHumKey = QStringLiteral("Scanning/byHum");

QString methodName(ScanMethod method) {
    switch (method) {
    case ScanMethod::oneSwitch:
        return QStringLiteral("one");
    case ScanMethod::twoSwitches:
        return QStringLiteral("two");
    case ScanMethod::off:
        break;
    }
    return QStringLiteral("off");
}

// A number kept in the settings; none where it is missing or not a number.
std::optional<double> numberAt(const QSettings& store, const QString& key) {
    bool ok = false;
    const double value = store.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole number kept in the settings, brought into its range; clamped before it is rounded, so
// that a number too large for an int still becomes the range's end.
std::optional<int> countAt(const QSettings& store, const QString& key, const ScanCountRange& range) {
    const auto value = numberAt(store, key);
    if (!value)
        return std::nullopt;
    const double inRange =
        std::clamp(*value, static_cast<double>(range.minimum), static_cast<double>(range.maximum));
    return range.bounded(static_cast<int>(std::lround(inRange)));
}

// A key kept by its name in the C locale's English ("Space", "Return", "F5"), so that the file
// means the same whatever the language.
// A name with a modifier ("Ctrl+A") or of several keys is none: a switch sends one bare key.
int keyNamed(const QString& name) {
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier)
        return 0;
    return sequence[0].key();
}
} // namespace

const QList<int>& ScanPreferences::offeredKeys() {
    static const QList<int> keys = [] {
        QList<int> list{Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backspace};
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            list << k;
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            list << k;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            list << k;
        return list;
    }();
    return keys;
}

bool ScanPreferences::canBeSwitchKey(int key) {
    return offeredKeys().contains(key);
}

QString ScanPreferences::keyName(int key) {
    switch (key) {
    case Qt::Key_Space:
        //: A key a switch interface can send: the space bar.
        return QCoreApplication::translate("ScanPreferences", "Space");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        //: A key a switch interface can send: Enter (Return).
        return QCoreApplication::translate("ScanPreferences", "Enter");
    case Qt::Key_Tab:
        //: A key a switch interface can send: Tab.
        return QCoreApplication::translate("ScanPreferences", "Tab");
    case Qt::Key_Backspace:
        //: A key a switch interface can send: Backspace.
        return QCoreApplication::translate("ScanPreferences", "Backspace");
    default:
        return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}

bool ScanPreferences::matches(int eventKey, int switchKey) {
    if (switchKey == Qt::Key_Return)
        return eventKey == Qt::Key_Return || eventKey == Qt::Key_Enter;
    return eventKey == switchKey;
}

ScanPreferences ScanPreferences::load(const QSettings& store) {
    ScanPreferences kept;
    ScanSettings& s = kept.settings;
    s.method = ScanStart::methodNamed(store.value(methodKey).toString()).value_or(ScanMethod::off);
    if (const auto v = numberAt(store, intervalKey))
        s.interval = ScanRanges::interval.fromSeconds(*v);
    if (const auto v = countAt(store, extraKey, ScanRanges::firstItemExtraPercent))
        s.firstItemExtraPercent = *v;
    if (const auto v = countAt(store, loopsKey, ScanRanges::loops))
        s.loops = *v;
    if (const auto v = numberAt(store, acceptanceKey))
        s.acceptance = ScanRanges::acceptance.fromSeconds(*v);
    if (const auto v = numberAt(store, repeatsKey))
        s.ignoreRepeats = ScanRanges::ignoreRepeats.fromSeconds(*v);
    s = s.bounded();
    const int first = keyNamed(store.value(firstKeyKey).toString());
    const int second = keyNamed(store.value(secondKeyKey).toString());
    if (canBeSwitchKey(first) && canBeSwitchKey(second) && first != second)
        kept.keys = SwitchKeys{first, second};
    const QVariant byHum = store.value(byHumKey);
    kept.byHum = byHum.typeId() == QMetaType::Bool ? byHum.toBool() : byHum.toString() == QLatin1String("true");
    return kept;
}

void ScanPreferences::save(QSettings& store) const {
    store.setValue(methodKey, methodName(settings.method));
    store.setValue(intervalKey, inSeconds(settings.interval));
    store.setValue(extraKey, settings.firstItemExtraPercent);
    store.setValue(loopsKey, settings.loops);
    store.setValue(acceptanceKey, inSeconds(settings.acceptance));
    store.setValue(repeatsKey, inSeconds(settings.ignoreRepeats));
    store.setValue(firstKeyKey, QKeySequence(keys.first).toString(QKeySequence::PortableText));
    store.setValue(secondKeyKey, QKeySequence(keys.second).toString(QKeySequence::PortableText));
    store.setValue(byHumKey, byHum);
}

ScanPreferences ScanStart::appliedTo(ScanPreferences kept) const {
    if (method)
        kept.settings.method = *method;
    if (intervalSeconds)
        kept.settings.interval = ScanRanges::interval.fromSeconds(*intervalSeconds);
    if (byHum)
        kept.byHum = *byHum;
    return kept;
}

std::optional<ScanMethod> ScanStart::methodNamed(const QString& name) {
    if (name == QLatin1String("one"))
        return ScanMethod::oneSwitch;
    if (name == QLatin1String("two"))
        return ScanMethod::twoSwitches;
    if (name == QLatin1String("off"))
        return ScanMethod::off;
    return std::nullopt;
}
