#pragma once

#include "PageContext.h"
#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"

#include <QPointer>
#include <QWidget>

class AlertQueue;
class ConnectionKeeper;
class FileChooser;
class ProgressBar;
class QLabel;
class QListWidget;
class QPushButton;
class SwitchScanner;

// The connect page: follows the connection attempts of the connection keeping, and offers to load
// a settings file once the connection stands.
class ConnectPanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    // A page that follows `context.connection`: its waits, its several dongles and its access
    // set-up; a file loaded is confirmed in the window's notice.
    explicit ConnectPanelView(const PageContext& context, QWidget* parent = nullptr);
    // A page on its own, following no connection keeping.
    ConnectPanelView(QuorvellaneSwitch& quorvellane, FileChooser& files, AlertQueue& alerts,
                     QWidget* parent = nullptr);

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Connect");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }
    // "Try again" reads "Connect" while the user picks one of several dongles, and says why the
    // last attempt failed.
    QString buttonLabel(ButtonOptions member) const override;
    QString buttonDescription(ButtonOptions member) const override;
    bool showsConnection() const override { return true; }

    static QString statusText(QuorvellaneSwitch::ConnectionStatus state);
    // What the page advises in the error state: what is wrong and what to do.
    static QString problemText(const DeviceSession::ConnectProblem& problem);
    // A command to copy that starts with sudo, as this computer runs it: without sudo (a root
    // password instead, as on many Debian installs) the same through `su -c '…'`.
    static QString commandForThisComputer(const QString& command, bool haveSudo);
    // Said below the problem while the wizard waits for the dongle by itself.
    static QString waitingText();
    // The page's text after a failure (also the Try again button's description): the failure in
    // the words of its alert, then the advice for it.
    static QString failureText(const std::optional<Problem>& failure, bool waiting);
    void setWaitingForDongle(bool waiting);
    // One dongle of the list shown when several were found: its node, then what else tells it
    // apart (the device's version text, the USB serial number, the stable name).
    static QString dongleText(const FoundDongle& dongle);
    // The dongle picked in that list; nothing while the list is not shown.
    std::optional<FoundDongle> chosenDongle() const override;
    QListWidget* dongleList() const { return _dongles; }
    // The first node of the failure that this user may not open, for "Fix access…".
    static std::optional<std::string> deniedNode(const std::optional<Problem>& failure);
    // "Fix access…", shown when this user may not open a node that may be the dongle.
    QPushButton* fixAccessButton() const { return _fixAccess; }
    QString statusText() const { return statusText(_quorvellane.connectionState()); }
    // The notice after a settings file was loaded, naming the file.
    static QString loadedText(const QString& file);

    // "Load": asks for a file and loads it into the switch; a failure raises the alert.
    void loadButtonPressed();
    // What follows a load: nothing after success; after a failure the alert, with the reason
    // (or a fallback text when none is known) and the diagnostic line.
    void reportLoadResult(bool ok, const std::optional<Problem>& problem);

    // The load-failure alert's view state.
    bool showingAlert() const { return _showingAlert; }
    const QString& alertTitle() const { return _alertTitle; }
    const QString& alertMessage() const { return _alertMessage; }

    QLabel* statusLabel() const { return _status; }
    ProgressBar* progressBar() const { return _bar; }
    QPushButton* loadButton() const { return _load; }
    QWidget* loadRow() const { return _loadRow; }

signals:
    // The user pressed Enter on, or double-clicked, a dongle of the list.
    void dongleActivated();
    // "Fix access…" was pressed for this node.
    void fixAccessRequested(const QString& node);
    // The settings of this file were loaded into the switch (the container confirms it).
    void settingsLoaded(const QString& filename);

private:
    // The advice for a dongle this user may not open; `command` gives the user the group, if known.
    static QString permissionText(const QString& path, const QString& command);
    void follow(ConnectionKeeper& connection);
    void refresh();
    void refreshDongleList();
    // The dongle of the list's current row, shown or not.
    std::optional<FoundDongle> currentListed() const;
    void loadFile(const QString& filename);

    QuorvellaneSwitch& _quorvellane;
    FileChooser& _files;
    AlertQueue& _alerts;
    QPointer<ConnectionKeeper> _connection;
    SwitchScanner* _scanner = nullptr; // switch access: Load offers Documents' files
    QLabel* _status;
    QListWidget* _dongles;
    QPushButton* _fixAccess;
    std::vector<FoundDongle> _listed;
    QWidget* _barBox;
    ProgressBar* _bar;
    QWidget* _loadRow;
    QPushButton* _load;
    bool _showingAlert = false;
    bool _waiting = false;
    QString _alertTitle;
    QString _alertMessage;
};
