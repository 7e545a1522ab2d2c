#include "ClarityFeed.h"

ClarityFeed::ClarityFeed(QuorvellaneSwitch& quorvellane, QObject* parent)
    : QObject(parent), _quorvellane(quorvellane) {
    // The switch posts a change of the shown reading after keeping the readings it covers.
    connect(&_quorvellane, &QuorvellaneSwitch::detectedClarityChanged, this, &ClarityFeed::takeNow);
    connect(&_quorvellane, &QuorvellaneSwitch::pollingStateChanged, this, &ClarityFeed::takeNow);
}

ClarityFeed::~ClarityFeed() {
    if (_listeners > 0)
        _quorvellane.setKeepClarityReadings(false);
}

void ClarityFeed::listen() {
    if (_listeners++ == 0) {
        _quorvellane.setKeepClarityReadings(true);
        // None of what came before anyone listened.
        _quorvellane.takeTimedClarityReadings();
    }
}

void ClarityFeed::stopListening() {
    if (_listeners > 0 && --_listeners == 0)
        _quorvellane.setKeepClarityReadings(false);
}

void ClarityFeed::takeNow() {
    if (_listeners == 0)
        return;
    Batch batch = _quorvellane.takeTimedClarityReadings();
    if (!batch.empty())
        emit readings(batch);
}
