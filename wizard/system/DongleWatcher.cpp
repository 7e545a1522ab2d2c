/*
 * Merges two sources of news about device nodes into signals: the watch's events, read when its
 * descriptor becomes readable, and a timed listing compared with the one before. The event path
 * leaves the remembered listing alone, so the next listing can report the same change again.
 */
#include "DongleWatcher.h"

#include "DiagnosticLog.h"
#include "NodeWatch.h"

#include <QSocketNotifier>

#include <algorithm>

DongleWatcher::DongleWatcher(QObject* parent) : QObject(parent) {
    connect(&_rescan, &QTimer::timeout, this, &DongleWatcher::rescan);
}

DongleWatcher::~DongleWatcher() {
    stop();
}

void DongleWatcher::start(const std::string& directory, const std::string& prefix) {
    stop();
    _watch = std::make_unique<NodeWatch>(directory, prefix);
    if (_watch->error())
        DiagnosticLog::line("Cannot watch for the dongle: " + *_watch->error());
    if (_watch->fd() >= 0) {
        _notifier = new QSocketNotifier(_watch->fd(), QSocketNotifier::Read, this);
        connect(_notifier, &QSocketNotifier::activated, this, &DongleWatcher::takeEvents);
    }
    // The first listing is only a baseline: nodes already present raise no signal.
    _lastListing = _watch->scan();
    _rescan.start(static_cast<int>(_watch->rescanInterval().count()));
}

void DongleWatcher::stop() {
    _rescan.stop();
    // The notifier goes before the watch whose descriptor it polls.
    delete _notifier;
    _notifier = nullptr;
    _watch.reset();
    _lastListing.clear();
}

std::optional<std::string> DongleWatcher::error() const {
    return _watch ? _watch->error() : std::nullopt;
}

void DongleWatcher::takeEvents() {
    if (!_watch)
        return;
    bool changed = false;
    for (const NodeEvent& event : _watch->takeEvents()) {
        if (event.kind == NodeEventKind::disappeared)
            emit nodeGone(event.path);
        else
            changed = true;
    }
    // A watch that ended (its directory went away) leaves the listing to carry on.
    if (_watch && _watch->fd() < 0 && _notifier) {
        // Without a descriptor there is nothing left to poll, and the interval is asked for again
        // now that the listing works alone.
        _notifier->setEnabled(false);
        _rescan.setInterval(static_cast<int>(_watch->rescanInterval().count()));
    }
    if (changed)
        emit nodesChanged();
}

void DongleWatcher::rescan() {
    if (!_watch)
        return;
    std::vector<std::string> listing = _watch->scan();
    bool appeared = false;
    // binary_search needs both listings sorted. With {a, b} before and {b, c} now, c counts as
    // appeared and a is reported gone.
    for (const std::string& path : listing)
        appeared = appeared || !std::binary_search(_lastListing.begin(), _lastListing.end(), path);
    for (const std::string& path : _lastListing)
        if (!std::binary_search(listing.begin(), listing.end(), path))
            emit nodeGone(path);
    _lastListing = std::move(listing);
    if (appeared)
        emit nodesChanged();
    emit rescanned();
}
