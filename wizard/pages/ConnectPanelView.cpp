#include "ConnectPanelView.h"

#include "AccessFixer.h"
#include "AlertQueue.h"
#include "ConnectionKeeper.h"
#include "DiagnosticLog.h"
#include "DialogFileChooser.h"
#include "FileChooser.h"
#include "ProblemText.h"
#include "ProblemTexts.h"
#include "ProgressBar.h"
#include "RestoreButton.h"
#include "SwitchScanner.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConnectPanelView::ConnectPanelView(QuorvellaneSwitch& quorvellane, FileChooser& files, AlertQueue& alerts,
                                   QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane), _files(files), _alerts(alerts) {
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);

    auto* title = new WrappedLabel(tr("It's time to connect to the Quorvellane."), 380, this);
    title->setFont(TextStyles::headline());
    column->addWidget(title);
    column->addStretch(1);

    _status = new WrappedLabel(statusText(), 380, this);
    _status->setFont(TextStyles::callout());
    _status->setObjectName(QStringLiteral("status"));
    column->addWidget(_status);

    // Several dongles: the user picks one by keyboard or mouse.
    _dongles = new QListWidget(this);
    _dongles->setObjectName(QStringLiteral("dongles"));
    _dongles->setAccessibleName(tr("Dongles found"));
    _dongles->setSelectionMode(QAbstractItemView::SingleSelection);
    _dongles->setWordWrap(true);
    _dongles->setSpacing(TextStyles::padding() / 4);
    _dongles->hide();
    column->addWidget(_dongles);
    connect(_dongles, &QListWidget::itemActivated, this, [this] { emit dongleActivated(); });

    // No permission: a rule that gives the dongle to the person at this computer, set up as root.
    //: A button: sets up this computer so that its user may open the dongle.
    _fixAccess = new QPushButton(tr("Fix access…"), this);
    _fixAccess->setObjectName(QStringLiteral("fixAccess"));
    _fixAccess->setAutoDefault(false);
    _fixAccess->setAccessibleDescription(
        tr("Asks for the administrator's password, then lets this computer's user open the dongle."));
    _fixAccess->hide();
    column->addWidget(_fixAccess, 0, Qt::AlignLeft);
    connect(_fixAccess, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> node = deniedNode(_quorvellane.lastProblem())) {
            if (_scanner)
                _scanner->sayHelperNeeded(); // the password dialog is the desktop's
            emit fixAccessRequested(QString::fromLocal8Bit(*node));
        }
    });

    _barBox = new QWidget(this);
    auto* barLayout = new QVBoxLayout(_barBox);
    barLayout->setContentsMargins(30, 30, 30, 30);
    _bar = new ProgressBar(quorvellane.readWriteProgress(), 6, true, TextStyles::lightGrey(),
                           TextStyles::green(), _barBox);
    _bar->setAccessibleName(tr("Connection progress"));
    _bar->setValueFormatter(ProgressBar::stepText);
    barLayout->addWidget(_bar);
    column->addWidget(_barBox);

    _loadRow = new QWidget(this);
    auto* loadLayout = new QHBoxLayout(_loadRow);
    loadLayout->setContentsMargins(0, 0, 0, 0);
    //: A button: loads the settings of a settings file.
    _load = new QPushButton(tr("Load"), _loadRow);
    _load->setObjectName(QStringLiteral("load"));
    _load->setAutoDefault(false);
    auto* loadText =
        new WrappedLabel(tr("If you have previously saved a configuration, you can load it here.\nThese "
                            "settings will not be saved to the Quorvellane until the end."),
                         280, _loadRow);
    _load->setAccessibleDescription(loadText->text());
    loadLayout->addWidget(_load, 0, Qt::AlignVCenter);
    loadLayout->addWidget(loadText, 1, Qt::AlignVCenter);
    column->addWidget(_loadRow);
    column->addStretch(1);

    connect(_load, &QPushButton::clicked, this, [this] {
        DiagnosticLog::line("Load pressed");
        loadButtonPressed();
    });
    connect(&quorvellane, &QuorvellaneSwitch::connectionStateChanged, this, &ConnectPanelView::refresh);
    connect(&quorvellane, &QuorvellaneSwitch::readWriteProgressChanged, _bar, &ProgressBar::setValue);
    refresh();
}

ConnectPanelView::ConnectPanelView(const PageContext& context, QWidget* parent)
    : ConnectPanelView(context.quorvellane, context.files, context.alerts, parent) {
    _scanner = &context.scanner;
    follow(context.connection);
    // Beside Load once connected: the settings of a backup instead of a file's.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(_loadRow) + 1, new RestoreButton(_quorvellane, context.restore, this), 0,
                         Qt::AlignLeft);
    // A file loaded is confirmed in the window's notice; the next file dialog opens in its folder,
    // and the focus leaves Load for Next (Enter would open the dialog again).
    connect(this, &ConnectPanelView::settingsLoaded, this,
            [notice = context.showNotice, forward = context.focusForward](const QString& file) {
                DialogFileChooser::rememberFolderOf(file);
                notice(loadedText(file));
                forward();
            });
}

void ConnectPanelView::follow(ConnectionKeeper& connection) {
    _connection = &connection;
    setWaitingForDongle(connection.waitingForDongle());
    connect(&connection, &ConnectionKeeper::waitingForDongleChanged, this,
            &ConnectPanelView::setWaitingForDongle);
    connect(&connection, &ConnectionKeeper::accessFixRunningChanged, _fixAccess,
            [this](bool running) { _fixAccess->setEnabled(!running); });
    // The keyboard starts on the list (arrow keys pick, Enter connects).
    connect(&connection, &ConnectionKeeper::severalDonglesFound, this, [this] {
        if (_dongles->isVisible())
            _dongles->setFocus(Qt::OtherFocusReason);
    });
    connect(this, &ConnectPanelView::dongleActivated, &connection,
            [this] { _connection->tryAgainButtonPressed(chosenDongle()); });
    connect(this, &ConnectPanelView::fixAccessRequested, &connection, &ConnectionKeeper::fixAccess);
}

QString ConnectPanelView::buttonLabel(ButtonOptions member) const {
    if (member == ButtonOptions::TryAgain && _connection && _connection->choosingDongle())
        //: The button that connects to the dongle chosen in the list of dongles found.
        return tr("Connect");
    return {};
}

QString ConnectPanelView::buttonDescription(ButtonOptions member) const {
    return member == ButtonOptions::TryAgain && _connection ? _connection->failureText() : QString();
}

QString ConnectPanelView::loadedText(const QString& file) {
    //: %1 is the settings file's path. "Save" is the button that programs the device.
    return tr("Settings loaded from %1. They are written to the Quorvellane when you press Save.")
        .arg(QDir::toNativeSeparators(file));
}

ButtonOptions ConnectPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    using S = QuorvellaneSwitch::ConnectionStatus;
    switch (quorvellane.connectionState()) {
    case S::idle:
        return ButtonOptions::Back | ButtonOptions::Close;
    case S::connecting:
        return ButtonOptions::Cancel;
    case S::connected:
        return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
    case S::disconnected:
    case S::error:
        // Whatever failed or went away (the connect, a write, the dongle), connecting can be tried
        // again.
        return ButtonOptions::Back | ButtonOptions::TryAgain | ButtonOptions::Close;
    case S::writing:
        return ButtonOptions::Close;
    }
    return ButtonOptions::Close;
}

QWidget* ConnectPanelView::firstControl() const {
    if (_dongles->isVisibleTo(const_cast<ConnectPanelView*>(this)))
        return _dongles;
    return _loadRow->isVisibleTo(const_cast<ConnectPanelView*>(this)) ? _load : nullptr;
}

QString ConnectPanelView::statusText(QuorvellaneSwitch::ConnectionStatus state) {
    using S = QuorvellaneSwitch::ConnectionStatus;
    switch (state) {
    case S::idle:
        return tr("Initializing...");
    case S::connecting:
        return tr("Connecting...");
    case S::connected:
        return tr("Connection successful. Press \"Next\" to continue.");
    case S::disconnected:
        return tr("Not Connected");
    case S::writing:
        return tr("Unknown Error. Please quit and restart this program.");
    case S::error:
        return problemText({}); // refresh() names the problem when one is known
    }
    return {};
}

QString ConnectPanelView::permissionText(const QString& path, const QString& command) {
    if (command.isEmpty())
        //: %1 is the dongle's node, e.g. /dev/ttyACM0.
        return tr("You may not open the dongle at %1. Press \"Fix access…\" to let the person at this "
                  "computer open it (it asks for the administrator's password), or add your user to the "
                  "group that owns it (usually dialout), then log out and in again. Then press \"Try "
                  "again\".")
            .arg(path);
    //: %1 is the dongle's node, e.g. /dev/ttyACM0; %2 the command that adds the user to the group
    //: (shown as it is, on a line of its own).
    return tr("You may not open the dongle at %1. Press \"Fix access…\" to let the person at this "
              "computer "
              "open it (it asks for the administrator's password), or add your user to the group that "
              "owns it (usually dialout), then log out and in again.\n%2 Then press \"Try again\".")
        .arg(path, command);
}

QString ConnectPanelView::problemText(const DeviceSession::ConnectProblem& problem) {
    using Kind = DeviceSession::ConnectProblem::Kind;
    const QString path = QString::fromLocal8Bit(problem.path);
    // Each text is whole, with the advice to press "Try again" where a new attempt can help.
    switch (problem.kind) {
    case Kind::none:
        // The connection stood, then a write or the line failed.
        return tr(
            "The connection to the Quorvellane failed or was lost. Check that it is switched on and that "
            "its dongle is plugged in. Then press \"Try again\".");
    case Kind::noDongle:
        return tr(
            "No dongle was found. Plug the Quorvellane's USB dongle into this computer. Then press \"Try "
            "again\".");
    case Kind::silentDongle:
        //: %1 is the dongle's node, e.g. /dev/ttyACM0.
        return tr("%1 did not answer. If it is the Quorvellane's dongle, switch the Quorvellane on and put "
                  "it in "
                  "configuration mode. Then press \"Try again\".")
            .arg(path);
    case Kind::busy:
        //: %1 is the dongle's node, e.g. /dev/ttyACM0.
        return tr("The dongle at %1 is in use by another program. Close that program. Then press \"Try "
                  "again\".")
            .arg(path);
    case Kind::permission:
        return permissionText(path, commandForThisComputer(QString::fromLocal8Bit(problem.groupCommand),
                                                           !AccessFixer::systemSudo().isEmpty()));
    case Kind::noSuchPath:
        //: %1 is the node named on the command line; --port is the command-line option (not translated).
        return tr("%1 does not exist. Check the name given with --port, or start the program without --port "
                  "to "
                  "look for the dongle.")
            .arg(path);
    case Kind::notSerial:
        //: %1 is the path named on the command line; --port is the command-line option (not translated).
        return tr("%1 is not a serial device. Name the dongle's node with --port instead, for example "
                  "/dev/ttyACM0.")
            .arg(path);
    case Kind::portFailed:
        //: %1 is the dongle's node, e.g. /dev/ttyACM0.
        return tr("The dongle at %1 could not be opened; another program may have taken it. Close that "
                  "program. Then press \"Try again\".")
            .arg(path);
    case Kind::noAnswer:
        //: %1 is the dongle's node, e.g. /dev/ttyACM0.
        return tr("The dongle at %1 did not answer as expected. Unplug it and plug it in again. Then press "
                  "\"Try again\".")
            .arg(path);
    case Kind::linkDown:
        return tr(
            "The dongle answered, but the Quorvellane did not. Switch it on and put it in configuration "
            "mode. Then press \"Try again\".");
    case Kind::severalDongles:
        //: "Connect" is the button that connects to the dongle chosen in the list.
        return tr("Several dongles were found. Choose the one to use, then press \"Connect\".");
    case Kind::readFailed:
        return tr(
            "The Quorvellane's settings could not be read. Keep it switched on and close to the dongle. "
            "Then press \"Try again\".");
    case Kind::noFolder:
        //: %1 is the folder named on the command line; --dev-dir is the command-line option (not
        //: translated).
        return tr("There is no folder %1. Check the name given with --dev-dir, or start the program without "
                  "--dev-dir to look for the dongle.")
            .arg(path);
    }
    return {};
}

QString ConnectPanelView::commandForThisComputer(const QString& command, bool haveSudo) {
    const QString sudo = QStringLiteral("sudo ");
    if (haveSudo || !command.startsWith(sudo))
        return command;
    // su runs its command through root's shell: the whole command is one word of its own.
    return QStringLiteral("su -c ") + AccessFixer::shellWord(command.mid(sudo.size()));
}

QString ConnectPanelView::waitingText() {
    return tr("This page connects by itself as soon as the dongle is there and ready.");
}

QString ConnectPanelView::failureText(const std::optional<Problem>& failure, bool waiting) {
    const DeviceSession::ConnectProblem problem = DeviceSession::connectProblemOf(failure);
    const QString advice = problemText(problem);
    // With several dongles it is the user's turn: nothing happens by itself until they choose.
    if (problem.kind == DeviceSession::ConnectProblem::Kind::severalDongles)
        return advice;
    // A dongle this user may not open: the advice says all that the alert says, and more.
    if (problem.kind == DeviceSession::ConnectProblem::Kind::permission)
        return waiting ? advice + QStringLiteral("\n\n") + waitingText() : advice;
    const QString text = failure ? ProblemTexts::shown(*failure) + QStringLiteral("\n\n") + advice : advice;
    return waiting ? text + QStringLiteral("\n\n") + waitingText() : text;
}

std::optional<std::string> ConnectPanelView::deniedNode(const std::optional<Problem>& failure) {
    if (!failure || failure->kind != Problem::Kind::noDongle)
        return std::nullopt;
    for (const Problem::Node& node : failure->nodes)
        if (node.fate == Problem::Node::Fate::permissionDenied)
            return node.path;
    return std::nullopt;
}

void ConnectPanelView::setWaitingForDongle(bool waiting) {
    _waiting = waiting;
    refresh();
}

QString ConnectPanelView::dongleText(const FoundDongle& dongle) {
    QStringList details;
    if (!dongle.version.empty())
        details << QString::fromStdString(dongle.version);
    if (dongle.serialNumber)
        //: In the list of dongles found: %1 is the dongle's USB serial number.
        details << tr("serial number %1").arg(QString::fromStdString(*dongle.serialNumber));
    if (dongle.byIdPath)
        details << QString::fromLocal8Bit(*dongle.byIdPath);
    const QString path = QString::fromLocal8Bit(dongle.path);
    return details.isEmpty() ? path : path + QStringLiteral("\n") + details.join(QStringLiteral(", "));
}

std::optional<FoundDongle> ConnectPanelView::chosenDongle() const {
    return _dongles->isHidden() ? std::nullopt : currentListed();
}

std::optional<FoundDongle> ConnectPanelView::currentListed() const {
    const int row = _dongles->currentRow();
    if (row < 0 || row >= static_cast<int>(_listed.size()))
        return std::nullopt;
    return _listed[static_cast<size_t>(row)];
}

// The list follows each attempt (a dongle plugged in or pulled out while the user chooses); the
// dongle picked stays picked while it is there.
void ConnectPanelView::refreshDongleList() {
    const std::optional<FoundDongle> picked = currentListed();
    std::vector<FoundDongle> found = _quorvellane.foundDongles();
    // By node name, so the list does not reorder itself between attempts.
    std::sort(found.begin(), found.end(),
              [](const FoundDongle& a, const FoundDongle& b) { return a.path < b.path; });
    if (found != _listed) {
        _listed = found;
        _dongles->clear();
        int keep = 0;
        for (size_t i = 0; i < _listed.size(); ++i) {
            auto* item = new QListWidgetItem(dongleText(_listed[i]), _dongles);
            item->setData(Qt::AccessibleTextRole,
                          dongleText(_listed[i]).replace(QLatin1Char('\n'), QStringLiteral(", ")));
            if (picked && _listed[i].sameDevice(*picked))
                keep = static_cast<int>(i);
        }
        _dongles->setCurrentRow(keep);
    }
}

void ConnectPanelView::refresh() {
    using S = QuorvellaneSwitch::ConnectionStatus;
    const S state = _quorvellane.connectionState();
    _status->setText(state == S::error ? failureText(_quorvellane.lastProblem(), _waiting)
                                       : statusText(state));
    const bool choosing = state == S::error && _quorvellane.connectProblem().kind ==
                                                   DeviceSession::ConnectProblem::Kind::severalDongles;
    if (choosing)
        refreshDongleList();
    _dongles->setVisible(choosing);
    // Also beside a node in use: the alert names the button whenever a node may not be opened.
    _fixAccess->setVisible(state == S::error && deniedNode(_quorvellane.lastProblem()).has_value());
    _barBox->setVisible(state == S::connecting);
    _loadRow->setVisible(state == S::connected);
    _bar->setValue(_quorvellane.readWriteProgress());
}

void ConnectPanelView::loadButtonPressed() {
    QPointer<ConnectPanelView> self(this);
    const auto chooseFile = [self] {
        if (self)
            self->_files.chooseFileToOpen(self, [self](std::optional<QString> filename) {
                if (self && filename && !filename->isEmpty())
                    self->loadFile(*filename);
            });
    };
    if (_scanner && _scanner->isOn()) {
        // No dialog that a switch cannot work: the files in Documents, the dialog for a helper.
        _scanner->offerSettingsFiles(
            [self](const QString& file) {
                if (self)
                    self->loadFile(file);
            },
            chooseFile);
        return;
    }
    chooseFile();
}

void ConnectPanelView::loadFile(const QString& filename) {
    const bool ok = _quorvellane.loadXML(filename);
    reportLoadResult(ok, _quorvellane.lastProblem());
    if (ok)
        emit settingsLoaded(filename);
}

void ConnectPanelView::reportLoadResult(bool ok, const std::optional<Problem>& problem) {
    if (ok)
        return;
    _alertTitle = tr("Could Not Load XML File");
    //: %1 is why the settings file could not be loaded.
    _alertMessage = tr("%1\n\nSettings from the file were NOT loaded.")
                        .arg(problem ? ProblemTexts::shown(*problem) : tr("An unknown error occurred"));
    _showingAlert = true;
    DiagnosticLog::line("Could not read XML: " +
                        (problem ? ProblemText::english(*problem) : std::string("Something weird happened")));
    QPointer<ConnectPanelView> self(this);
    _alerts.showMessage(_alertTitle, _alertMessage, [self] {
        if (self)
            self->_showingAlert = false;
    });
}
