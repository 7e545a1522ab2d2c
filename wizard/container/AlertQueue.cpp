#include "AlertQueue.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

AlertQueue::AlertQueue(QWidget* owner) : QObject(owner), _owner(owner) {}

AlertQueue::~AlertQueue() {
    if (_current)
        delete _current.data();
}

int AlertQueue::showMessage(const QString& title, const QString& text, std::function<void()> dismissed,
                            const QString& command) {
    return enqueue(Alert{title, text, false, false, {}, std::move(dismissed), {}, {}, command, 0, false, {}});
}

void AlertQueue::ask(const QString& title, const QString& text, std::function<void()> yes, bool yesIsDefault,
                     std::function<void()> dismissed, const QString& yesLabel, const QString& noLabel,
                     bool scanFromYes) {
    //: A button of a question: the answer that does what the question asks.
    const QString yesText = yesLabel.isEmpty() ? tr("Yes") : yesLabel;
    //: A button of a question: the answer that leaves things as they are.
    const QString noText = noLabel.isEmpty() ? tr("No") : noLabel;
    Alert alert{title, text, true, yesIsDefault, std::move(yes), std::move(dismissed), yesText, noText, {}, 0, false, {}};
    alert.scanFromYes = scanFromYes;
    enqueue(std::move(alert));
}

void AlertQueue::askAmong(const QString& title, const QString& text, std::vector<Answer> answers,
                          std::function<void()> dismissed) {
    Alert alert{title, text, true, false, {}, std::move(dismissed), {}, {}, {}, 0, false, {}};
    alert.answers = std::move(answers);
    enqueue(std::move(alert));
}

int AlertQueue::enqueue(Alert alert) {
    alert.id = ++_lastId;
    if (_closed)
        return alert.id;
    const int id = alert.id;
    _pending.push_back(std::move(alert));
    if (!_current)
        showNext();
    return id;
}

void AlertQueue::withdraw(int id) {
    if (_current && _currentId == id) {
        // As if dismissed: the box's end runs its dismissal and opens the next alert.
        _current->done(0);
        return;
    }
    const auto waiting = std::find_if(_pending.begin(), _pending.end(), [id](const Alert& a) { return a.id == id; });
    if (waiting == _pending.end())
        return;
    const std::function<void()> dismissed = std::move(waiting->dismissed);
    _pending.erase(waiting);
    if (dismissed)
        dismissed();
}

QString AlertQueue::withUnbrokenCommand(const QString& text, const QStringList& commandLines) {
    // The whole text keeps its line breaks and blank lines; a command's line is a paragraph that
    // is laid out on one line, and a paragraph's edge stands for the line break beside it.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap; margin:0\">");
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool afterCommand = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool isCommand = !lines[i].isEmpty() && commandLines.contains(lines[i]);
        if (i > 0 && !isCommand && !afterCommand)
            html += QLatin1Char('\n');
        if (isCommand)
            html += QStringLiteral("<p style=\"white-space:pre; margin:0\">") + lines[i].toHtmlEscaped() +
                    QStringLiteral("</p>");
        else
            html += lines[i].toHtmlEscaped();
        afterCommand = isCommand;
    }
    return html + QStringLiteral("</div>");
}

QString AlertQueue::foldedCommand(const QString& command, const QFontMetrics& metrics, int room) {
    // The shell's words: split at the spaces that are neither quoted nor escaped.
    QStringList words;
    QString word;
    bool quoted = false;
    bool escaped = false; // after a backslash outside quotes
    for (const QChar c : command) {
        const bool literal = quoted || escaped; // this character stands for itself
        if (escaped)
            escaped = false;
        else if (c == u'\\' && !quoted)
            escaped = true;
        else if (c == u'\'')
            quoted = !quoted;
        if (c == u' ' && !literal) {
            words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    words << word;
    const QString continued = QStringLiteral(" \\");
    QStringList lines{words.takeFirst()};
    for (const QString& next : std::as_const(words)) {
        if (metrics.horizontalAdvance(lines.last() + QLatin1Char(' ') + next + continued) <= room)
            lines.last() += QLatin1Char(' ') + next;
        else
            lines << QStringLiteral("  ") + next;
    }
    return lines.join(continued + QLatin1Char('\n'));
}

void AlertQueue::fillText(QMessageBox* box, const Alert& alert) {
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(alert.title);
    // The title also leads the box's text, as window managers do not always draw a modal's title.
    box->setText(alert.title);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"));
    const bool command = !alert.command.isEmpty() && alert.text.split(QLatin1Char('\n')).contains(alert.command);
    QString text = alert.text;
    QStringList commandLines{alert.command};
    if (command) {
        // An alert is at most as wide as the screen (or 1000 pixels on a wide one), its icon beside
        // the text: a command wider than that is folded where the shell allows it.
        const QScreen* screen = _owner ? _owner->screen() : QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->availableGeometry().width() : 1000;
        const int room = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) -
                         6 * box->fontMetrics().averageCharWidth() - 64;
        if (box->fontMetrics().horizontalAdvance(alert.command) > room) {
            const QString folded = foldedCommand(alert.command, box->fontMetrics(), room);
            text.replace(alert.command, folded);
            commandLines = folded.split(QLatin1Char('\n'));
        }
    }
    box->setInformativeText(command ? withUnbrokenCommand(text, commandLines) : text);
    // The box's text format does not reach its informative text, which would otherwise be taken
    // for markup when its first line looks like a tag; the messages are shown exactly as written.
    if (auto* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        info->setTextFormat(command ? Qt::RichText : Qt::PlainText);
        // A command shown in the text can be copied, also without a mouse.
        info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        info->setFocusPolicy(Qt::StrongFocus);
    }
    box->setAccessibleName(alert.title);
    box->setAccessibleDescription(alert.text);
}

void AlertQueue::closeAll() {
    _closed = true;
    _pending.clear();
    if (_current) {
        QMessageBox* box = _current;
        _current = nullptr;
        box->disconnect(this);
        box->close();
        box->deleteLater();
    }
}

bool AlertQueue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool answers =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        if (answers && key->isAutoRepeat())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void AlertQueue::showNext() {
    if (_closed || _current)
        return;
    if (_pending.empty()) {
        // The keyboard goes back to the wizard's window, where it was before the alerts.
        if (_owner && _owner->window()->isVisible())
            _owner->window()->activateWindow();
        return;
    }
    Alert alert = std::move(_pending.front());
    _pending.pop_front();

    auto* box = new QMessageBox(_owner ? _owner->window() : nullptr);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(alert.question ? QMessageBox::Question : QMessageBox::Warning);
    fillText(box, alert);
    QPushButton* yes = nullptr;
    std::vector<std::pair<QPushButton*, std::function<void()>>> chosen;
    if (!alert.answers.empty()) {
        for (size_t i = 0; i < alert.answers.size(); ++i) {
            const bool last = i + 1 == alert.answers.size();
            QPushButton* b = box->addButton(alert.answers[i].label, last ? QMessageBox::RejectRole
                                                                           : QMessageBox::AcceptRole);
            chosen.emplace_back(b, std::move(alert.answers[i].action));
            if (last) {
                box->setEscapeButton(b);
                box->setDefaultButton(b);
                b->setProperty(scanFirstProperty, true);
            }
        }
    } else if (alert.question) {
        yes = box->addButton(alert.yesLabel, QMessageBox::DestructiveRole);
        QPushButton* no = box->addButton(alert.noLabel, QMessageBox::RejectRole);
        box->setEscapeButton(no);
        box->setDefaultButton(alert.yesIsDefault ? yes : no);
        (alert.scanFromYes ? yes : no)->setProperty(scanFirstProperty, true);
    } else {
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        box->setEscapeButton(ok);
        box->setDefaultButton(ok);
        ok->setProperty(scanFirstProperty, true);
    }
    _current = box;
    _currentId = alert.id;
    // The repeats of a key still held from before the alert (or held on it) answer nothing.
    box->installEventFilter(this);
    for (QAbstractButton* b : box->buttons())
        b->installEventFilter(this);

    auto yesAction = std::move(alert.yes);
    auto dismissed = std::move(alert.dismissed);
    connect(box, &QMessageBox::finished, this, [this, box, yes, yesAction, dismissed, chosen](int) {
        const bool saidYes = yes && box->clickedButton() == yes;
        std::function<void()> answer;
        for (const auto& [button, action] : chosen)
            if (box->clickedButton() == button)
                answer = action;
        _current = nullptr;
        box->deleteLater();
        if (dismissed)
            dismissed();
        if (saidYes && yesAction)
            yesAction();
        if (answer)
            answer();
        // The next alert opens from the event loop, once this one has gone.
        QTimer::singleShot(0, this, &AlertQueue::showNext);
    });
    box->open();
    emit alertShown(box);
}
