#pragma once

#include "ButtonOptions.h"
#include "QuorvellaneSwitch.h"
#include "WizardState.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

class AccessFixer;
class AlertQueue;
class FileChooser;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QuorvellanePanelView;
class DongleWatcher;
class NoticeLabel;
class SpokenNotice;
class QTimer;
class QScrollArea;
class FocusRing;

// The whole content of the main window: the page list, the current page and the button row, and
// the flows that span pages (connecting, programming, saving the settings file, quitting).
class ContainerView : public QWidget {
    Q_OBJECT
public:
    // `files`: the file chooser to use; none means the file dialogs of the platform.
    explicit ContainerView(QuorvellaneSwitch& quorvellane, FileChooser* files = nullptr,
                           QWidget* parent = nullptr);
    ~ContainerView() override;

    static QString versionText();

    // The room that the largest look of every page needs (long/short mode with both outputs and a
    // keyboard path; the connect page connected and connecting; the summary while writing), so the
    // window can start big enough for the whole run instead of growing on the way.
    static QSize roomForEveryPage();

    wizardState currentState() const { return _currentState; }
    QuorvellanePanelView* currentPanel() const { return _panel; }
    ButtonOptions currentButtons() const { return buttons(_currentState, _quorvellane); }
    static ButtonOptions buttons(wizardState state, const QuorvellaneSwitch& quorvellane);

    void backButtonPressed();
    void nextButtonPressed();
    void cancelButtonPressed();
    // "Try again" on the connect page: a new connection attempt, after a failed one.
    void tryAgainButtonPressed();
    void closeButtonPressed();
    // The Save button: asks "Save Settings?" first.
    void saveClicked();
    // Programs the device in the background and reports the result.
    void saveButtonPressed();
    // Asks for a file name and writes the settings file.
    void saveXMLButtonPressed();

    QPushButton* button(ButtonOptions member) const;
    QLabel* pageLabel(wizardState state) const;
    AlertQueue& alerts() const { return *_alerts; }
    FileChooser& fileChooser() const { return *_files; }

    // View state, for the tests.
    bool canCloseWithoutPrompting() const { return _canCloseWithoutPrompting; }
    bool showingClosingAlert() const { return _showingClosingAlert; }
    bool showingSaveAlert() const { return _showingSaveAlert; }
    bool showingXMLSaveAlert() const { return _showingXMLSaveAlert; }
    bool showingGenericAlert() const { return _showingGenericAlert; }
    const QString& xmlSaveBody() const { return _xmlSaveBody; }
    const QString& alertTitle() const { return _alertTitle; }
    const QString& alertMessage() const { return _alertMessage; }

    // Whether a connection attempt or a programming run started here is still going (until the
    // last change it posts to the GUI thread has been made).
    bool connectionAttemptRunning() const { return _connectionAttemptRunning; }
    bool programmingRunning() const { return _programmingRunning; }
    int connectionAttempts() const { return _connectionAttempts; }
    // After a failed connect: whether the page waits for the dongle, connecting by itself when a
    // node comes (or, for a dongle in use, every second for a while).
    bool waitingForDongle() const;
    // The notice at the top of the window (hidden when there is nothing to say), and whether the
    // dongle of the connection went away and the wizard waits for it to come back.
    QLabel* notice() const;
    bool dongleIsLost() const { return _dongleLost; }
    static QString unpluggedText();
    static QString reconnectedText();
    static QString severalDonglesText();
    // "Fix access…": runs the access set-up for `node` (see AccessFixer), then connects again.
    void fixAccess(const QString& node);
    AccessFixer& accessFixer() const { return *_accessFixer; }
    static QString otherDeviceText();
    // Below the page list while connected: the device's version text and the dongle's node.
    static QString deviceInfoText(const FoundDongle& dongle);
    QLabel* deviceInfo() const { return _deviceInfo; }
    // The notices after a settings file was loaded or written, naming the file.
    static QString loadedText(const QString& file);
    static QString savedText(const QString& file);

    // The page's scroll area and the widget that holds the page, the button row, and the focus
    // ring drawn on the focused control.
    QScrollArea* pageScroll() const { return _scroll; }
    QWidget* pageHost() const { return _pageHost; }
    QWidget* buttonRow() const { return _buttonRow; }
    FocusRing* focusRing() const { return _focusRing; }

    // The program is ending: no alert shows any more.
    void shutDownStarted();

    // Where the background tasks hand their results, on the GUI thread. Without a problem the
    // alert shows the fallback text.
    void connectionAttemptEnded(bool ok, const std::optional<Problem>& problem);
    void programmingFailed(const std::optional<Problem>& problem);
    void askAboutOtherDevice();
    void refreshDeviceInfo();
    void placeFocus(QPushButton* b);
    void accessFixFinished(int result, const QString& output);

signals:
    // Close, or "Yes" to "Close Program?": the application is asked to end.
    void terminateRequested();
    void currentStateChanged(wizardState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ContainerEnterKeyRouter;
    // Enter, Return and Esc by the wizard's own rule; false for other keys.
    bool handleKey(QKeyEvent* event);
    QWidget* buildPageList();
    // The desktop palette for the window, its base colours for the page; the current page in the
    // list in the highlight colours.
    void applyPalette();
    void markCurrentPage();
    void showPage(wizardState state);
    void refreshButtons();
    void orderFocusChain();
    void focusFirstControl();
    QPushButton* forwardButton() const;
    // An attempt started by the user raises the "Connection Failed" alert when it fails; one
    // started by itself (a node came, a busy dongle tried again) only updates the page.
    // An attempt of the wizard's own (`automatic`) raises no alert; `readSettings` reads the
    // device's stored settings over the pages' choices even after a read.
    void startConnectionAttempt(bool automatic = false, bool readSettings = false);
    // Whether a failed connect on the connect page waits for something that a new attempt can
    // find, and no attempt or alert is in the way.
    bool mayTryByItself() const;
    void tryByItself();
    void waitForDongle();
    void startWatch();
    void stopWaitingForDongle();
    void genericAlertDismissed();
    // The connection's dongle went away: the port is closed, the notice says so, and the wizard
    // connects again by itself (keeping the settings shown) once a node comes.
    void dongleLost();
    void showNotice(const QString& text);
    void programmingEnded();
    void showGenericAlert(const QString& title, const QString& message);

    QuorvellaneSwitch& _quorvellane;
    std::unique_ptr<FileChooser> _ownFiles;
    FileChooser* _files;
    AlertQueue* _alerts;
    wizardState _currentState = wizardState::Welcome;
    QuorvellanePanelView* _panel = nullptr;
    QVBoxLayout* _pageArea = nullptr;
    QWidget* _pageList = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _pageHost = nullptr;
    QWidget* _buttonRow = nullptr;
    FocusRing* _focusRing = nullptr;
    bool _applyingPalette = false;
    std::array<QLabel*, 6> _pageLabels{};
    std::array<QPushButton*, 6> _buttons{};
    ButtonOptions _shownButtons;

    bool _canCloseWithoutPrompting = true;
    bool _showingClosingAlert = false;
    bool _showingSaveAlert = false;
    bool _showingXMLSaveAlert = false;
    QString _xmlSaveBody;
    QString _alertTitle;
    QString _alertMessage;
    bool _showingGenericAlert = false;

    bool _connectionAttemptRunning = false;
    bool _automaticAttempt = false;
    DongleWatcher* _watcher = nullptr;
    QTimer* _busyRetry = nullptr; // a dongle in use is tried again every second, for a while
    int _busyRetriesLeft = 0;
    bool _nodesChangedDuringAlert = false;
    bool _waiting = false;    // after a failed connect, waiting for the dongle
    bool _dongleLost = false; // the connection's dongle went away
    bool _askingAboutOtherDevice = false;
    AccessFixer* _accessFixer = nullptr;
    QLabel* _deviceInfo = nullptr;
    QString _accessNode;               // the node of the access set-up running
    bool _saveWhenAttemptEnds = false; // Save was pressed during a connection attempt
    bool _shuttingDown = false;
    NoticeLabel* _notice = nullptr;
    SpokenNotice* _spoken = nullptr; // speaks a page's main text when it appears or changes
    bool _programmingRunning = false;
    int _connectionAttempts = 0;
};
