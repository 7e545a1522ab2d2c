#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NodeWatch;
class QSocketNotifier;

// Tells the connect page that dongle nodes came or went while it waits, on the GUI thread: the
// node watch's events as they arrive, and a slow listing of the directory as a safety net for
// whatever a watch misses. Nothing here opens a node; the page's connection attempt does that.
class DongleWatcher : public QObject {
    Q_OBJECT
public:
    explicit DongleWatcher(QObject* parent = nullptr);
    ~DongleWatcher() override;

    // Watches the entries of `directory` whose names begin with `prefix` (an earlier watch ends).
    void start(const std::string& directory, const std::string& prefix);
    void stop();
    bool isRunning() const { return _watch != nullptr; }
    // Why the watch could not be set up, or ended; the slow listing still runs then.
    std::optional<std::string> error() const;

signals:
    // A matching node appeared or its permissions changed, or the listing found it so.
    void nodesChanged();
    // A matching node went away (its path as the system spells it).
    void nodeGone(const std::string& path);
    // The slow listing ran (every few seconds), whatever it found.
    void rescanned();

private:
    void takeEvents();
    void rescan();

    std::unique_ptr<NodeWatch> _watch;
    QSocketNotifier* _notifier = nullptr;
    QTimer _rescan;
    std::vector<std::string> _lastListing;
};
