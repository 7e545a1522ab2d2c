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
    QString lastText() const { return accessibleName(); }
};
