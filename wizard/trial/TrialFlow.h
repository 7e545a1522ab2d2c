#pragma once

#include "HumLog.h"
#include "QuorvellaneSwitch.h"
#include "TrialCountdown.h"
#include "TrialHum.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ContainerView;
class QTimer;
class SpokenNotice;

// The trial of newly programmed settings on the person. After a programming run succeeded it
// keeps a copy of what the device held before the run (QuorvellaneSwitch::heldBeforeProgramming)
// and the device it was read from; "Try it" (and, with switch or hum access on, the end of every
// programming run that is not itself a return) starts the trial: the device's own hum-length
// readings run (hum access is held meanwhile, as for a page's device readings), and each hum the
// device detects is shown and spoken with its length, its class by the programmed cutoff and what
// it triggers. With hum access on each such hum is a press of the scanning (short/long as the two
// switches), so that selecting Keep is itself proof that the settings work.
//
// With switch or hum access on the trial is protected (TrialCountdown): Keep is offered once the
// device detected a hum, and without one within 90 s the settings of before are programmed back by
// themselves, on the device the trial ran on only. A helper's mouse press or a key that is neither
// a switch key nor one of the keys the device types stops the countdown; another device connected
// ends it; closing the program during it programs the settings of before back first (the
// shut-down waits for that write, see returning()). After a return no trial starts by itself.
class TrialFlow : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<ScanTime()>;
    // A key that reaches the window this close to a detected hum (either order) was the hum's.
    static constexpr ScanTime keyWindow{500};
    // The hum lines kept, newest last.
    static constexpr size_t keptLines = 6;

    struct Line {
        TrialHum hum;
        ScanTime at{};
        bool keyArrived = false;
        QString text;
    };

    TrialFlow(ContainerView* container, QuorvellaneSwitch& quorvellane);
    ~TrialFlow() override;

    // Tests: the countdown's clock; with one of its own no timer runs and the test calls tick()
    // at the moments it chooses (see nextDeadline).
    void setClock(Clock clock);
    ScanTime now() const { return _clock(); }
    void tick();
    std::optional<ScanTime> nextDeadline() const;

    // "Try it" can start a trial: the device holds what the pages show since a programming run
    // that kept the settings of before, no trial runs and nothing is being programmed back.
    bool canTry() const;
    void tryIt();
    // The decisions.
    void keep();
    void goBack();

    // A trial runs (until Keep, Go back, a return, another device, the program closing).
    bool running() const;
    // The countdown of the trial that runs or ran last (none before the first).
    const std::optional<TrialCountdown>& countdown() const { return _countdown; }
    bool keepOffered() const { return running() && _countdown->keepOffered(); }
    int secondsLeft() const { return _countdown ? _countdown->secondsLeft(now()) : 0; }
    // The device's hum lengths are read and the device's memory of the hum before is known: the
    // next hum the device detects is shown.
    bool hearsHums() const { return running() && _readingsOn && _reports >= 2; }
    // The settings of before are being programmed back (the shut-down waits for it).
    bool returning() const { return _returning; }
    // Whether a return happened (then no trial starts by itself any more).
    bool returnedOnce() const { return _returnedOnce; }
    const std::optional<HeldSettings>& earlier() const { return _earlier; }
    const QuorvellaneSettings& programmedSettings() const { return _programmed; }
    const std::vector<Line>& lines() const { return _lines; }
    // What the trial says now besides the hums (how it runs, how it ended).
    const QString& status() const { return _status; }
    const SpokenNotice& spokenNotice() const { return *_spoken; }

    // The program is ending: a countdown under way programs the settings of before back first.
    void shutDownStarted();

signals:
    // Anything shown changed (a hum, the time left, the state).
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void programmedNow();
    void settled(bool ok);
    void start();
    void beginReadings();
    void stopReadings(std::function<void()> then);
    void releaseHold();
    void pollingSeen(QuorvellaneSwitch::PollingState state);
    void durationReported(double seconds);
    void humDetected(double seconds);
    void pressFor(const TrialHum& hum);
    void keySeen(int key);
    bool isDeviceKey(int key) const;
    bool isSwitchKey(int key) const;
    void helperPresent();
    void apply(const TrialCountdown::Decisions& decisions);
    void programBack(TrialCountdown::End why);
    void returnEnded(bool ok);
    void checkDevice();
    bool onTrialDevice() const;
    bool scanning() const;
    void setStatus(const QString& text, bool speak = true);
    void rearm();

    ContainerView* _container;
    QuorvellaneSwitch& _quorvellane;
    SpokenNotice* _spoken;
    Clock _clock;
    bool _ownClock = false;
    QTimer* _timer;   // at the countdown's next deadline
    QTimer* _seconds; // the time left shown, once a second
    std::optional<HeldSettings> _earlier;
    QuorvellaneSettings _programmed;
    std::optional<TrialCountdown> _countdown;
    std::vector<Line> _lines;
    HumLog _log;
    int _reports = 0;
    std::optional<ScanTime> _deviceKeyAt;
    QString _status;
    uint64_t _trialNumber = 0; // counts the trials started
    bool _startPending = false;
    bool _holding = false;
    bool _readingsOn = false;
    bool _stoppingReadings = false;
    bool _returning = false;
    bool _returnedOnce = false;
    bool _shutDown = false;
};
