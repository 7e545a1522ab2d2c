#pragma once

#include "QuorvellaneSwitch.h"

#include <QObject>

#include <vector>

// The one taker of the clarity readings the switch keeps: while anyone listens (`listen`), every
// reading is kept, and each batch taken is handed to every listener at once (`readings`), in
// order and once. The calibration page's chart and hum access both listen; taking the buffer in
// two places would give each only part of the readings.
class ClarityFeed : public QObject {
    Q_OBJECT
public:
    using Batch = std::vector<QuorvellaneSwitch::TimedClarityReading>;

    explicit ClarityFeed(QuorvellaneSwitch& quorvellane, QObject* parent = nullptr);
    ~ClarityFeed() override;

    // A listener comes or goes; the readings are kept while at least one listens.
    void listen();
    void stopListening();
    bool listened() const { return _listeners > 0; }

    // Takes what is kept now and hands it out (the readings arrive by themselves; a listener
    // calls this where it must have every reading so far, e.g. as the readings stop).
    void takeNow();

signals:
    void readings(const ClarityFeed::Batch& batch);

private:
    QuorvellaneSwitch& _quorvellane;
    int _listeners = 0;
};
