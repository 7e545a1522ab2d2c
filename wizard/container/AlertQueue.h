#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>

class QMessageBox;
class QWidget;

// The wizard's alerts, shown one after another: an alert raised while another is on screen waits
// until that one is dismissed. Each is a window-modal QMessageBox opened without blocking, which
// takes the keyboard focus. A question has "Yes" (destructive role) and "No" (the cancel button,
// also Esc); a message has one "OK".
class AlertQueue : public QObject {
    Q_OBJECT
public:
    explicit AlertQueue(QWidget* owner);
    ~AlertQueue() override;

    void showMessage(const QString& title, const QString& text, std::function<void()> dismissed = {});
    // `yesIsDefault`: whether Enter answers "Yes" (otherwise Enter answers "No"). The two answers
    // may be given words of their own, which say what each does; an empty label is "Yes" or "No"
    // in the language shown.
    void ask(const QString& title, const QString& text, std::function<void()> yes, bool yesIsDefault,
             std::function<void()> dismissed = {}, const QString& yesLabel = {}, const QString& noLabel = {});

    // The alert on screen, if any, and the number still waiting behind it.
    QMessageBox* currentBox() const { return _current; }
    int pendingCount() const { return static_cast<int>(_pending.size()); }

    // Drops the waiting alerts and closes the one on screen without running its actions; alerts
    // raised afterwards are dropped too (the program is ending).
    void closeAll();

signals:
    void alertShown(QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Alert {
        QString title;
        QString text;
        bool question = false;
        bool yesIsDefault = false;
        std::function<void()> yes;
        std::function<void()> dismissed;
        QString yesLabel;
        QString noLabel;
    };
    void enqueue(Alert alert);
    void showNext();

    QWidget* _owner;
    std::deque<Alert> _pending;
    QPointer<QMessageBox> _current;
    bool _closed = false;
};
