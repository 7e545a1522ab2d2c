// What hum access keeps of a person's hums per device in the user's settings: the device's key, a
// profile read back as it was kept, each device apart, and stored values that are not valid.
#include "FoundDongle.h"
#include "HumProfiles.h"
#include "QuorvellaneModelTypes.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <ostream>

// Lets GoogleTest print a profile when a comparison fails. It looks for PrintTo in the namespace
// of the type, so this stays outside the unnamed namespace below.
void PrintTo(const HumProfile& p, std::ostream* out) {
    *out << "{level " << p.level << ", cutoff ";
    if (p.cutoff)
        *out << *p.cutoff;
    else
        *out << "none";
    *out << ", quiet " << p.quiet << ", peak " << p.medianPeak << "}";
}

namespace {

// A settings file of the test's own, read back through a fresh QSettings each time, so that what
// is compared went through the file.
class HumProfilesStore : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

    std::unique_ptr<QSettings> store() const {
        return std::make_unique<QSettings>(_dir.filePath(QStringLiteral("hum.ini")), QSettings::IniFormat);
    }
    void save(const QString& key, const HumProfile& profile) const {
        auto s = store();
        HumProfiles::save(*s, key, profile);
        // Writes the file now, so that the status on the next line covers the writing as well. A
        // failed assertion leaves save() but not the test that called it.
        s->sync();
        ASSERT_EQ(s->status(), QSettings::NoError);
    }
    // The temporary QSettings lives until load has returned, and the result is a value of its own.
    std::optional<HumProfile> loaded(const QString& key) const { return HumProfiles::load(*store(), key); }
    // Puts one raw value into a device's group past HumProfiles::save, so that tests can store
    // what saving a profile would not.
    void write(const QString& key, const QString& name, const QVariant& value) const {
        auto s = store();
        s->setValue(HumProfiles::groupOf(key) + QLatin1Char('/') + name, value);
        s->sync();
    }
    QStringList allKeys() const { return store()->allKeys(); }

private:
    // Made anew for each test and removed with its files afterwards, so no test sees the profiles
    // of another.
    QTemporaryDir _dir;
};

HumProfile profile(double level, std::optional<double> cutoff, double quiet, double peak) {
    HumProfile p;
    p.level = level;
    p.cutoff = cutoff;
    p.quiet = quiet;
    p.medianPeak = peak;
    return p;
}

// The path is the same for each dongle, so keys can differ by serial number and version text
// alone.
FoundDongle dongle(std::string version, std::optional<std::string> serial) {
    FoundDongle d;
    d.path = "/dev/ttyACM0";
    d.version = std::move(version);
    d.serialNumber = std::move(serial);
    return d;
}

TEST(HumProfileKey, SerialNumberIsPreferredOverTheVersionText) {
    EXPECT_EQ(HumProfiles::deviceKey(dongle("Quorvellane 2.1", std::string("A1B2"))), QStringLiteral("serial:A1B2"));
    EXPECT_EQ(HumProfiles::deviceKey(dongle("Quorvellane 2.1", std::nullopt)),
              QStringLiteral("version:Quorvellane 2.1"));
    // An empty serial number says nothing about the device.
    EXPECT_EQ(HumProfiles::deviceKey(dongle("Quorvellane 2.1", std::string())),
              QStringLiteral("version:Quorvellane 2.1"));
    // With neither a serial number nor a version text there is no key, and so nothing to keep a
    // profile under.
    EXPECT_EQ(HumProfiles::deviceKey(dongle("", std::nullopt)), std::nullopt);
}

TEST_F(HumProfilesStore, AProfileComesBackAsItWasKept) {
    const struct {
        const char* name;
        HumProfile kept;
    } cases[] = {
        {"one switch", profile(5.2, std::nullopt, 2.4, 7.9)},
        {"two switches", profile(4.7, 1.1, 1.3, 8.2)},
        {"level at the scale's ends", profile(0.0, 3.0, 0.0, 10.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save(QStringLiteral("serial:X"), c.kept);
        // Compared exactly: a value such as 5.2 must survive being written to the file without
        // rounding. The last case also holds that 0 and 10 themselves are valid.
        EXPECT_EQ(loaded(QStringLiteral("serial:X")), c.kept);
    }
}

// A save that just skipped a missing cutoff would leave the 1.2 of the first profile in the file,
// and it would come back with the second.
TEST_F(HumProfilesStore, SavingWithoutACutoffRemovesTheOneKept) {
    save(QStringLiteral("serial:X"), profile(5.0, 1.2, 1.0, 8.0));
    save(QStringLiteral("serial:X"), profile(6.0, std::nullopt, 1.0, 9.0));
    EXPECT_EQ(loaded(QStringLiteral("serial:X")), profile(6.0, std::nullopt, 1.0, 9.0));
}

TEST_F(HumProfilesStore, EachDeviceHasItsOwn) {
    const HumProfile first = profile(5.2, std::nullopt, 2.4, 7.9);
    const HumProfile second = profile(3.1, 0.9, 0.5, 6.0);
    save(QStringLiteral("serial:A1"), first);
    save(QStringLiteral("version:Quorvellane 2.1"), second);
    EXPECT_EQ(loaded(QStringLiteral("serial:A1")), first);
    EXPECT_EQ(loaded(QStringLiteral("version:Quorvellane 2.1")), second);
    EXPECT_EQ(loaded(QStringLiteral("serial:A2")), std::nullopt);
    // Keys are told apart by case: A1 has a profile, a1 has none.
    EXPECT_EQ(loaded(QStringLiteral("serial:a1")), std::nullopt);
}

// Version texts come from the device: whatever they hold, each is one flat group of its own
// under HumAccess, and two texts that differ never share one.
TEST_F(HumProfilesStore, OddVersionTextsMakeNoNestedOrSharedKeys) {
    const QString odd[] = {
        QStringLiteral("version:a/b"),        QStringLiteral("version:a\\b"),
        QStringLiteral("version:../../General"), QStringLiteral("version:a b=c;d"),
        QStringLiteral("version:%41"),        QStringLiteral("version:A"),
        QStringLiteral("version:ä€\n\t"),      QStringLiteral("version:"),
    };
    // Each key gets a level of its own, from 1 to 8, and reading starts after the last save. If
    // %41 were decoded to A, those two would share a group and the fifth key would read 6 and not
    // 5.
    double level = 1.0;
    for (const QString& key : odd) {
        save(key, profile(level, std::nullopt, 0.5, 9.0));
        level += 1.0;
    }
    level = 1.0;
    for (const QString& key : odd) {
        SCOPED_TRACE(key.toStdString());
        const auto back = loaded(key);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->level, level);
        level += 1.0;
    }
    const QStringList keys = allKeys();
    // Without a cutoff a profile is three values: level, quiet and medianPeak. Eight keys make 24
    // entries; fewer would mean a shared group.
    EXPECT_EQ(keys.size(), 3 * static_cast<int>(std::size(odd)));
    for (const QString& k : keys) {
        SCOPED_TRACE(k.toStdString());
        const QStringList parts = k.split(QLatin1Char('/'));
        // A slash separates groups in QSettings, so three parts mean HumAccess, one group for the
        // device and the value's name. A slash let through from a version text would add a part.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0], QStringLiteral("HumAccess"));
        EXPECT_FALSE(parts[1].contains(QLatin1Char('.')));
        EXPECT_FALSE(parts[1].contains(QLatin1Char('\\')));
    }
}

TEST_F(HumProfilesStore, ALevelThatIsNotValidMeansNoProfile) {
    // Values just outside 0 to 10, text that is no number, and nan and inf, which can be read as
    // numbers and so need a check of their own.
    const QVariant bad[] = {QVariant(-0.1), QVariant(10.01), QVariant(QStringLiteral("loud")),
                            QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("inf")),
                            QVariant(std::numeric_limits<double>::infinity()), QVariant(QString())};
    for (const QVariant& level : bad) {
        SCOPED_TRACE(level.toString().toStdString());
        // A valid profile is saved anew in each round, so the level written next is the one thing
        // wrong with it.
        save(QStringLiteral("serial:X"), profile(5.0, 1.0, 1.0, 8.0));
        write(QStringLiteral("serial:X"), QStringLiteral("level"), level);
        EXPECT_EQ(loaded(QStringLiteral("serial:X")), std::nullopt);
    }
    // And one without a level at all.
    write(QStringLiteral("serial:Y"), QStringLiteral("quiet"), 1.0);
    EXPECT_EQ(loaded(QStringLiteral("serial:Y")), std::nullopt);
}

// Unlike a bad level, a bad cutoff costs just itself: the rest of the profile still loads. Both
// ends of the range are valid, and 0.01 beyond them is not.
TEST_F(HumProfilesStore, ACutoffOutsideTheSlidersRangeIsDropped) {
    // Taken from the model, so the cases follow when the slider's range changes.
    const double low = QuorvellaneModelTypes::minCutoff;
    const double high = QuorvellaneModelTypes::maxCutoff;
    const struct {
        QVariant stored;
        std::optional<double> expected;
    } cases[] = {
        {QVariant(low), low},
        {QVariant(high), high},
        {QVariant(low - 0.01), std::nullopt},
        {QVariant(high + 0.01), std::nullopt},
        {QVariant(-1.0), std::nullopt},
        {QVariant(QStringLiteral("long")), std::nullopt},
        {QVariant(QStringLiteral("nan")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        save(QStringLiteral("serial:X"), profile(5.0, std::nullopt, 1.0, 8.0));
        write(QStringLiteral("serial:X"), QStringLiteral("cutoff"), c.stored);
        const auto back = loaded(QStringLiteral("serial:X"));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->cutoff, c.expected);
        EXPECT_EQ(back->level, 5.0);
    }
}

// These two values do not decide whether a profile is valid, so they are brought into range: -3
// becomes 0 and 42 becomes 10.
TEST_F(HumProfilesStore, QuietAndPeakOutsideTheScaleAreTakenAtItsEnds) {
    save(QStringLiteral("serial:X"), profile(5.0, std::nullopt, 1.0, 8.0));
    write(QStringLiteral("serial:X"), QStringLiteral("quiet"), -3.0);
    write(QStringLiteral("serial:X"), QStringLiteral("medianPeak"), 42.0);
    EXPECT_EQ(loaded(QStringLiteral("serial:X")), profile(5.0, std::nullopt, 0.0, 10.0));
    write(QStringLiteral("serial:X"), QStringLiteral("quiet"), QStringLiteral("x"));
    // Text that is no number counts as 0 and does not cost the profile.
    EXPECT_EQ(loaded(QStringLiteral("serial:X"))->quiet, 0.0);
}

} // namespace
