#pragma once

#include <QString>

#include <optional>

class QSettings;
struct FoundDongle;

// What hum access learned of one person's hums on one device: the hum level it listens above, for
// two switches the cutoff between short and long hums, and what the level was found from (the
// quiet level and the hums' median peak), all on the pages' 0-10 scale and in seconds.
struct HumProfile {
    double level = 5.0;
    std::optional<double> cutoff; // seconds; two switches only
    double quiet = 0.0;
    double medianPeak = 0.0;

    bool operator==(const HumProfile&) const = default;
};

// The learned values kept per device in the user's settings (the group "HumAccess", beside the
// scanning choices' "Scanning"), so that the next start can offer them.
namespace HumProfiles {

// The key of a device: its USB serial number ("serial:…"), else the text its device answered the
// version query with ("version:…"); none when neither is known.
std::optional<QString> deviceKey(const FoundDongle& dongle);

// The profile kept for a device; none when there is none, or its level is missing, not a number or
// outside 0-10. A cutoff outside the cutoff slider's range (or not a number) is dropped; a quiet
// level or peak outside 0-10 is taken at the nearest end.
std::optional<HumProfile> load(const QSettings& store, const QString& deviceKey);
// Keeps the profile for the device, replacing what was kept for it (a cutoff of none removes one).
void save(QSettings& store, const QString& deviceKey, const HumProfile& profile);

// The settings group a device's values are kept in: the key hex-encoded (UTF-8), so that a version
// text holding "/", "\\", ".." or any other character cannot make a nested or odd settings key.
QString groupOf(const QString& deviceKey);

} // namespace HumProfiles
