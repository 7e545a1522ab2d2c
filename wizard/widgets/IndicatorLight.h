#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A 20 × 20 round light: green with a check mark when lit, plain grey when not, so its state
// shows without colour too. Its accessible name says which it is, e.g. "SHORT indicator: lit", and
// what that means when the page gives the words ("Clarity indicator: lit, above threshold").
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
    // The words after "lit"/"not lit" in the name, e.g. "above threshold" / "below threshold".
    void setMeaning(const QString& whenLit, const QString& whenNotLit);
    // The name for the current state.
    QString spokenName() const;
    // Who sets the accessible name when the state changes: by default the light, at once; a live
    // light's page sets it no more often than a screen reader can follow, with publishName().
    void setNameChangeSender(std::function<void()> sender) { _nameChangeSender = std::move(sender); }
    void publishName();

    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateName();

    QString _subject;
    QString _whenLit;
    QString _whenNotLit;
    bool _lit = false;
    std::function<void()> _nameChangeSender;
};
