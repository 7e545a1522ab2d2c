#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QFontMetrics;
class QMessageBox;
class QWidget;

// The wizard's alerts, shown one after another: an alert raised while another is on screen waits
// until that one is dismissed. Each is a window-modal QMessageBox opened without blocking, which
// takes the keyboard focus. A question has "Yes" (destructive role) and "No" (the cancel button,
// also Esc); a message has one "OK". The text can be selected and copied, by mouse and by
// keyboard (Tab reaches it).
class AlertQueue : public QObject {
    Q_OBJECT
public:
    explicit AlertQueue(QWidget* owner);
    ~AlertQueue() override;

    // Returns the alert's number, for withdraw(). `command`: a command to copy that stands on a
    // line of its own in `text`; that line is never broken, wherever the alert's lines wrap.
    int showMessage(const QString& title, const QString& text, std::function<void()> dismissed = {},
                    const QString& command = {});
    // `yesIsDefault`: whether Enter answers "Yes" (otherwise Enter answers "No"). The two answers
    // may be given words of their own, which say what each does; an empty label is "Yes" or "No"
    // in the language shown.
    void ask(const QString& title, const QString& text, std::function<void()> yes, bool yesIsDefault,
             std::function<void()> dismissed = {}, const QString& yesLabel = {}, const QString& noLabel = {},
             bool scanFromYes = false);

    // A question with answers of its own, in the order given; the last is the one that leaves
    // things as they are (Esc, and where scanning starts).
    struct Answer {
        QString label;
        std::function<void()> action;
    };
    void askAmong(const QString& title, const QString& text, std::vector<Answer> answers,
                  std::function<void()> dismissed = {});
    // The answer where switch scanning starts in an alert: the safe one (No, the last of askAmong's,
    // OK), or "Yes" where `scanFromYes` says that it is the safe one.
    static constexpr const char* scanFirstProperty = "qvScanFirst";

    // The alert on screen, if any, and the number still waiting behind it.
    QMessageBox* currentBox() const { return _current; }
    int pendingCount() const { return static_cast<int>(_pending.size()); }

    // Takes back the message `id` (see showMessage) as if it was dismissed: closed when it is on
    // screen, dropped when it still waits; nothing when it is gone already.
    void withdraw(int id);

    // The text as rich text in which each line that is one of `commandLines` is a line that never
    // breaks; copied, it is `text` again (blank lines at its very start or end aside).
    static QString withUnbrokenCommand(const QString& text, const QStringList& commandLines);
    // A command for a POSIX shell that is wider than `room` in these metrics, as lines that each
    // fit where they can, broken only at the spaces between its words (never inside a quoted
    // word), each line but the last ending in " \": pasted, it is the same command.
    static QString foldedCommand(const QString& command, const QFontMetrics& metrics, int room);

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
        QString command;
        int id = 0;
        bool scanFromYes = false;
        std::vector<Answer> answers; // askAmong's

    };
    int enqueue(Alert alert);
    void fillText(QMessageBox* box, const Alert& alert);
    void showNext();

    QWidget* _owner;
    std::deque<Alert> _pending;
    QPointer<QMessageBox> _current;
    int _currentId = 0;
    int _lastId = 0;
    bool _closed = false;
};
