#include "AlertQueue.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

AlertQueue::AlertQueue(QWidget* owner) : QObject(owner), _owner(owner) {}

AlertQueue::~AlertQueue() {
    if (_current)
        delete _current.data();
}

void AlertQueue::showMessage(const QString& title, const QString& text, std::function<void()> dismissed) {
    enqueue(Alert{title, text, false, false, {}, std::move(dismissed), {}, {}});
}

void AlertQueue::ask(const QString& title, const QString& text, std::function<void()> yes, bool yesIsDefault,
                     std::function<void()> dismissed, const QString& yesLabel, const QString& noLabel) {
    //: A button of a question: the answer that does what the question asks.
    const QString yesText = yesLabel.isEmpty() ? tr("Yes") : yesLabel;
    //: A button of a question: the answer that leaves things as they are.
    const QString noText = noLabel.isEmpty() ? tr("No") : noLabel;
    enqueue(Alert{title, text, true, yesIsDefault, std::move(yes), std::move(dismissed), yesText, noText});
}

void AlertQueue::enqueue(Alert alert) {
    if (_closed)
        return;
    _pending.push_back(std::move(alert));
    if (!_current)
        showNext();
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
    box->setTextFormat(Qt::PlainText);
    box->setIcon(alert.question ? QMessageBox::Question : QMessageBox::Warning);
    box->setWindowTitle(alert.title);
    // The title also leads the box's text, as window managers do not always draw a modal's title.
    box->setText(alert.title);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"));
    box->setInformativeText(alert.text);
    // The box's text format does not reach its informative text, which would otherwise be taken
    // for markup when its first line looks like a tag; the messages are shown exactly as written.
    if (auto* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        info->setTextFormat(Qt::PlainText);
        // A command shown in the text can be copied.
        info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    box->setAccessibleName(alert.title);
    box->setAccessibleDescription(alert.text);
    QPushButton* yes = nullptr;
    if (alert.question) {
        yes = box->addButton(alert.yesLabel, QMessageBox::DestructiveRole);
        QPushButton* no = box->addButton(alert.noLabel, QMessageBox::RejectRole);
        box->setEscapeButton(no);
        box->setDefaultButton(alert.yesIsDefault ? yes : no);
    } else {
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        box->setEscapeButton(ok);
        box->setDefaultButton(ok);
    }
    _current = box;
    // The repeats of a key still held from before the alert (or held on it) answer nothing.
    box->installEventFilter(this);
    for (QAbstractButton* b : box->buttons())
        b->installEventFilter(this);

    auto yesAction = std::move(alert.yes);
    auto dismissed = std::move(alert.dismissed);
    connect(box, &QMessageBox::finished, this, [this, box, yes, yesAction, dismissed](int) {
        const bool saidYes = yes && box->clickedButton() == yes;
        _current = nullptr;
        box->deleteLater();
        if (dismissed)
            dismissed();
        if (saidYes && yesAction)
            yesAction();
        // The next alert opens from the event loop, once this one has gone.
        QTimer::singleShot(0, this, &AlertQueue::showNext);
    });
    box->open();
    emit alertShown(box);
}
