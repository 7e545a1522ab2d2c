#pragma once

#include <QColor>
#include <QWidget>

// A 20 × 20 round light: green with a check mark when lit, plain grey when not, so its state
// shows without colour too. Its accessible name says which it is, e.g. "SHORT indicator: lit".
class IndicatorLight : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLight(const QString& subject, QWidget* parent = nullptr);

    bool isLit() const { return _lit; }
    void setLit(bool lit);
    // The lamp's colour (green when lit, grey when not), and as drawn: that hue lightened or
    // darkened where needed to stand out (3:1) from the page, with the check mark in white or black.
    QColor color() const;
    QColor shownColor() const;
    QColor checkColor() const;

    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateName();

    QString _subject;
    bool _lit = false;
};
