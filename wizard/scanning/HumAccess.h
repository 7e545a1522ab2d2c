#pragma once

#include "ClarityFeed.h"
#include "HumDetector.h"
#include "ScanSettings.h"

#include <QObject>
#include <QPointer>
#include <set>
#include <QString>

#include <functional>

#include <optional>
#include <vector>

class ContainerView;
class HumLearningDialog;
struct HumProfile;
class QTimer;
class QuorvellaneSwitch;

// Hum access: the person drives the wizard with the hum the device hears. While it is on and the
// device is connected, the wizard runs the device's clarity readings in the background on every
// page, tells hums from quiet itself (HumDetector, at its own hum level, whatever threshold the
// device holds) and gives the scanning a press for each: with one switch a hum that has lasted
// the acceptance time selects; with two a short hum moves on and a long hum selects, told apart
// at its end.
//
// The line is the device's only one: every other exchange (a connection attempt, programming and
// its read-back, the device's own hum-length readings on the calibration page, the question about
// another Quorvellane) comes first. Hum access stops its readings for it, says on the window's
// notice why hums do nothing meanwhile ("Hum access resumes when programming ends"), and starts
// them again once the line is free. Readings that do not start are tried again by themselves.
//
// Until a hum level is known (learned, kept from before, or set by a helper) hums press nothing:
// the readings still run and go out as `samples`. Once it listens to a device whose level it does
// not know, it opens the learning step (HumLearningDialog), offering what it learned on that device
// before (HumProfiles, by the dongle's USB serial number, else the device's version text); what is
// learned is kept for that device. While the step is open hums press nothing.
class HumAccess : public QObject {
    Q_OBJECT
public:
    // Why hum access does not listen now.
    enum class Wait {
        none,           // listening (or about to)
        off,            // hum access is off
        notConnected,   // no device connected (yet)
        dongleLost,     // the dongle went away; it resumes once it is back and connected
        severalDongles, // a helper must choose the dongle
        connecting,     // a connection attempt runs
        programming,    // programming (and its read-back) runs
        otherDevice,    // the question about another Quorvellane waits
        deviceReadings, // the device's own readings of a page run
        notStarted,     // the readings did not start; tried again shortly
        trial,          // the trial of new settings reads the device's own hums, which press instead
    };
    // What else needs the line, held by who needs it (see hold): a page's device readings, or the
    // trial of new settings (whose device-detected hums are the presses meanwhile).
    enum class Hold { deviceReadings, trial };

    explicit HumAccess(ContainerView* container, QuorvellaneSwitch& quorvellane, ClarityFeed& feed);
    ~HumAccess() override;

    // Turns hum access on (for the scanning method the scanner has) or off; follows the
    // scanner's choice (SwitchScanner::setHumDriven).
    void setOn(bool on);
    bool isOn() const { return _on; }
    // The program is ending: no readings start any more.
    void stop();

    // The hum level (0-10) and for two switches the cutoff (seconds) the detector uses, given by a
    // helper (or a test) for whatever device is connected; none: not known yet (hums press nothing).
    void setLevel(std::optional<double> level, std::optional<double> cutoffSeconds = std::nullopt);
    // The level a helper set by hand (the scanning panel): kept for the connected device.
    void setLevelByHand(double level);
    // Opens the learning step for the connected device (again), once hum access listens; closed
    // without learning, it does not open again by itself for that device.
    void learn();
    HumLearningDialog* learning() const { return _learning; }
    std::optional<double> level() const { return _level; }
    const HumDetectorRules& rules() const { return _detector.rules(); }

    // Whether hum access's readings run and hums count now.
    bool listening() const;
    Wait waiting() const { return _wait; }
    // What the notice says while hum access waits (empty when it listens or is off).
    static QString waitText(Wait wait);
    // What the line says while hum access listens without a hum level (the learning step closed).
    static QString noLevelText();

    // A page needs the line for readings of its own: hum access stops its readings and calls
    // `whenFree` once no reading worker uses the line; `release` lets it listen again.
    void hold(Hold why, std::function<void()> whenFree);
    void release(Hold why);

    // Looks again at whether the readings should run (called on every change that may matter,
    // and by a timer every half second).
    void reconsider();

signals:
    // The readings that came, on the pages' 0-10 scale, timed in seconds on a steady clock.
    void samples(const std::vector<ClaritySample>& batch);
    // A hum the detector decided on (whether or not it pressed anything).
    void humEvent(const HumEvent& event);
    // listening() or waiting() changed.
    void stateChanged();

private:
    Wait currentWait() const;
    void takeReadings(const ClarityFeed::Batch& batch);
    void press(const HumEvent& event);
    void startReadings();
    void stopReadings();
    void readingsNotStarted();
    void showWait(Wait wait);
    bool ownReadingsRun() const;
    void applyLevel();
    std::optional<QString> connectedKey() const;
    void maybeLearn();
    void learned(const HumProfile& profile);
    void levelInForce(double level, std::optional<double> cutoff, const std::optional<QString>& key,
                      const char* how);

    ContainerView* _container;
    QuorvellaneSwitch& _quorvellane;
    // The container's, which may go before this object as the window closes.
    QPointer<ClarityFeed> _feed;
    HumDetector _detector;
    std::optional<double> _level;
    std::optional<double> _cutoff;
    // The device the level belongs to: its profile key, "*" for one a helper gave for any device.
    QString _levelFor;
    HumLearningDialog* _learning = nullptr;
    bool _learnWanted = false;
    QString _declinedFor; // the device whose learning step was closed without learning
    bool _declined = false;
    QTimer* _look;
    std::set<Hold> _holds;
    std::vector<std::function<void()>> _whenFree;
    Wait _wait = Wait::off;
    QString _shownWait;
    bool _on = false;
    bool _stopped = false;
    bool _listenedOnce = false;
    bool _starting = false; // our begin until the worker published clarity or ended
    bool _stopping = false; // our stop until no worker uses the line
    std::optional<double> _notStartedUntil; // seconds on the steady clock
};
