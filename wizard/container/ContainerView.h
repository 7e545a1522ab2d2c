#pragma once

#include "ButtonOptions.h"
#include "ButtonRow.h"
#include "QuorvellaneSwitch.h"
#include "WizardState.h"

#include <QWidget>

#include <memory>

class AlertQueue;
class BackupGuard;
class ClarityFeed;
class HumAccess;
class ConnectionKeeper;
class FileChooser;
class FocusRing;
class KeyRouter;
class MessageAlert;
class NoticeLabel;
class PageList;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QuorvellanePanelView;
class RestoreFlow;
class SaveFlow;
class ScanChoices;
class SwitchScanner;
struct ScanPreferences;
struct PageContext;
class SpokenNotice;
class TrialFlow;

// The whole content of the main window: the page list, the current page and the button row, and
// the way from page to page. The flows that span pages are objects of their own that it holds:
// the connection keeping (ConnectionKeeper), what becomes of the settings (SaveFlow), and the
// message alert of both; their alerts wait in one queue.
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

    // What the row's buttons do.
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
    // The button that moves on from the current page, as the row shows it now (see
    // QuorvellanePanelView::forwardButtons); none when the row shows none.
    QPushButton* forwardButton() const;
    QLabel* pageLabel(wizardState state) const;
    AlertQueue& alerts() const { return *_alerts; }
    FileChooser& fileChooser() const { return *_files; }
    ConnectionKeeper& connection() const { return *_connection; }
    SaveFlow& saveFlow() const { return *_saveFlow; }
    // The backup before every programming run, and "Restore earlier settings…".
    BackupGuard& backups() const { return *_backups; }
    RestoreFlow& restoreFlow() const { return *_restore; }
    const MessageAlert& messageAlert() const { return *_messages; }
    // What the screen reader was last told of a page's main text.
    const SpokenNotice& spokenNotice() const { return *_spoken; }

    // The notice at the top of the window (hidden when there is nothing to say).
    QLabel* notice() const;
    // Below the page list while connected: the device's version text and the dongle's node.
    QLabel* deviceInfo() const;

    // The page's scroll area and the widget that holds the page, the button row, and the focus
    // ring drawn on the focused control.
    QScrollArea* pageScroll() const { return _scroll; }
    QWidget* pageHost() const { return _pageHost; }
    ButtonRow* buttonRow() const { return _buttonRow; }
    FocusRing* focusRing() const { return _focusRing; }

    // Switch access: the scanning, its choices above the row, and "Switch Access…" below the list.
    SwitchScanner& scanner() const { return *_scanner; }
    ScanChoices* scanChoices() const { return _scanChoices; }
    QPushButton* scanningButton() const;
    // Starts scanning with these choices (the program's start).
    void startScanning(const ScanPreferences& preferences);
    // Hum access, the clarity readings it and the calibration page take, and the line under the
    // notice that says what hum access waits for.
    HumAccess& humAccess() const { return *_humAccess; }
    ClarityFeed& clarityFeed() const { return *_clarityFeed; }
    NoticeLabel* humNotice() const { return _humNotice; }
    // The trial of newly programmed settings, with its return to the settings of before.
    TrialFlow& trial() const { return *_trial; }
    // Scrolls the page so that `control` can be seen.
    void keepInView(QWidget* control);
    // Says `text` in the notice at the top, without taking the focus.
    void showNotice(const QString& text);

    // The program is ending: no alert shows any more.
    void shutDownStarted();

signals:
    // Close, or "Yes" to "Close Program?": the application is asked to end.
    void terminateRequested();
    void currentStateChanged(wizardState state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLayout* buildPageArea();
    NoticeLabel* noticeLine(const QString& name);
    void buildFlows();
    void followTheSwitch();
    // The desktop palette for the window, its base colours for the page; the current page in the
    // list in the highlight colours.
    void applyPalette();
    void markCurrentPage();
    void showPage(wizardState state);
    static void keepReadableWidth(QuorvellanePanelView& panel);
    void refreshButtons();
    void rowButtonPressed(ButtonOptions member);
    void focusFirstControl();

    QuorvellaneSwitch& _quorvellane;
    std::unique_ptr<FileChooser> _ownFiles;
    FileChooser* _files;
    AlertQueue* _alerts;
    MessageAlert* _messages = nullptr;
    ConnectionKeeper* _connection = nullptr;
    SaveFlow* _saveFlow = nullptr;
    std::unique_ptr<BackupGuard> _backups;
    RestoreFlow* _restore = nullptr;
    std::unique_ptr<PageContext> _pageContext;
    wizardState _currentState = wizardState::Welcome;
    QuorvellanePanelView* _panel = nullptr;
    QHBoxLayout* _pageArea = nullptr;
    PageList* _pageList = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _pageHost = nullptr;
    ButtonRow* _buttonRow = nullptr;
    KeyRouter* _keys = nullptr;
    ScanChoices* _scanChoices = nullptr;
    SwitchScanner* _scanner = nullptr;
    FocusRing* _focusRing = nullptr;
    NoticeLabel* _notice = nullptr;
    NoticeLabel* _humNotice = nullptr;
    ClarityFeed* _clarityFeed = nullptr;
    HumAccess* _humAccess = nullptr;
    TrialFlow* _trial = nullptr;
    SpokenNotice* _spoken = nullptr; // speaks a page's main text when it appears or changes
    bool _applyingPalette = false;
    bool _closeConfirmed = false; // "Yes" to "Close Program?" asked for Close while scanning
};
