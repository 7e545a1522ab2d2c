/*
 * Keeps one hum profile per device in QSettings and reads it back. A dongle is turned into a text
 * key, the key into a settings group, and loading and saving share that group and the same entry
 * names. Saving writes the values as they come; the range checks are made on loading.
 */
#include "HumProfiles.h"

#include "FoundDongle.h"
#include "QuorvellaneModelTypes.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const QString levelName = QStringLiteral("level");
const QString cutoffName = QStringLiteral("cutoff");
const QString quietName = QStringLiteral("quiet");
const QString peakName = QStringLiteral("medianPeak");

constexpr double scaleTop = 10.0; // the pages' 0-10 scale

// A number kept in the settings; none where it is missing or not a finite number.
std::optional<double> numberAt(const QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text such as "nan" converts with ok true, and a NaN would pass both range comparisons made
    // on the level in load.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString keyIn(const QString& group, const QString& name) {
    return group + QLatin1Char('/') + name;
}

} // namespace

namespace HumProfiles {

std::optional<QString> deviceKey(const FoundDongle& dongle) {
    // An empty serial number counts as unknown. The prefixes keep a serial number and a version of
    // the same text apart.
    if (dongle.serialNumber && !dongle.serialNumber->empty())
        return QStringLiteral("serial:") + QString::fromStdString(*dongle.serialNumber);
    if (!dongle.version.empty())
        return QStringLiteral("version:") + QString::fromStdString(dongle.version);
    return std::nullopt;
}

QString groupOf(const QString& deviceKey) {
    // "serial:1" becomes "HumAccess/73657269616c3a31". Keys differing only in case stay different
    // even where the settings store ignores case.
    return QStringLiteral("HumAccess/") + QString::fromLatin1(deviceKey.toUtf8().toHex());
}

std::optional<HumProfile> load(const QSettings& store, const QString& deviceKey) {
    const QString group = groupOf(deviceKey);
    const auto level = numberAt(store, keyIn(group, levelName));
    // The level is the one value a profile cannot do without; 0 and 10 themselves are accepted.
    if (!level || *level < 0.0 || *level > scaleTop)
        return std::nullopt;
    HumProfile profile;
    profile.level = *level;
    const auto cutoff = numberAt(store, keyIn(group, cutoffName));
    if (cutoff && *cutoff >= QuorvellaneModelTypes::minCutoff && *cutoff <= QuorvellaneModelTypes::maxCutoff)
        profile.cutoff = *cutoff;
    // A missing value becomes 0, and a stored 12.5 becomes 10.
    profile.quiet = std::clamp(numberAt(store, keyIn(group, quietName)).value_or(0.0), 0.0, scaleTop);
    profile.medianPeak = std::clamp(numberAt(store, keyIn(group, peakName)).value_or(0.0), 0.0, scaleTop);
    return profile;
}

void save(QSettings& store, const QString& deviceKey, const HumProfile& profile) {
    const QString group = groupOf(deviceKey);
    store.setValue(keyIn(group, levelName), profile.level);
    // A cutoff left from an earlier profile would otherwise be loaded together with the new level.
    if (profile.cutoff)
        store.setValue(keyIn(group, cutoffName), *profile.cutoff);
    else
        store.remove(keyIn(group, cutoffName));
    store.setValue(keyIn(group, quietName), profile.quiet);
    store.setValue(keyIn(group, peakName), profile.medianPeak);
}

} // namespace HumProfiles
