#pragma once

#include <QWidget>

// A line for the screen reader alone: a 1 × 1 transparent object with the notification role that
// is shown anew for each text, which Orca speaks as "notification <text>" without the focus
// moving. For what the eye sees elsewhere already (a page's main text, a suggestion).
class SpokenNotice : public QWidget {
    Q_OBJECT
public:
    explicit SpokenNotice(QWidget* parent = nullptr);
    void speak(const QString& text);
    QString lastText() const { return _text; }

    // A page's main text: the visible labels before its first control (all of them on a page
    // without controls), in the order they were made, one sentence after the other.
    static QString pageText(QWidget* page);

private:
    QString _text;
};
