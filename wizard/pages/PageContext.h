#pragma once

#include <QString>

#include <functional>

class AlertQueue;
class ClarityFeed;
class HumAccess;
class ConnectionKeeper;
class FileChooser;
class QuorvellaneSwitch;
class RestoreFlow;
class SwitchScanner;
class TrialFlow;

// What the container hands a page it builds: the shared switch, and the services a page may use
// besides it. Most pages need the switch alone.
struct PageContext {
    QuorvellaneSwitch& quorvellane;
    FileChooser& files;
    AlertQueue& alerts;
    // The connection keeping, whose attempts, waits and access set-up a page may show and start.
    ConnectionKeeper& connection;
    // Says `text` in the window's notice, without taking the focus from what the user is doing.
    std::function<void(const QString& text)> showNotice;
    // Puts the focus on the row's button that moves on from the page (Next), once what the page's
    // own button was for is done: Enter then goes on instead of doing it again.
    std::function<void()> focusForward;
    // Switch access: whether it scans, the lists it offers instead of a dialog.
    SwitchScanner& scanner;
    // Every clarity reading (the page that charts them listens), and hum access, which runs them
    // in the background on every page while it is on.
    ClarityFeed& clarity;
    HumAccess& humAccess;
    // "Restore earlier settings…": the list of the device's backups, and programming the one chosen.
    RestoreFlow& restore;
    // The trial of newly programmed settings (the summary page shows it).
    TrialFlow& trial;
};
