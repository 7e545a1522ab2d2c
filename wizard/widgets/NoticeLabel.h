#pragma once

#include <QLabel>

// The notice at the top of the window: a line of text that a screen reader presents as a
// notification when it appears or changes (Orca: "notification <text>"), without the focus leaving
// what the user is doing.
class NoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLabel(QWidget* parent = nullptr);
    // Shows the text and lets assistive technology know.
    void announce(const QString& text);
};
