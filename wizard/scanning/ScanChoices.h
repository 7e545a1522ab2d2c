#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

// A short row of choices above the button row, for what a switch user cannot do on the control
// itself: adjusting a slider or a number step by step ("Lower", "Higher", "Done") and picking from
// a list (a group of up to eight entries at a time, "Cancel" last). While it is shown, scanning
// goes through its buttons only. A helper can click them as well.
class ScanChoices : public QFrame {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        std::function<void()> action;
        // Whether choosing it ends the choices (they are withdrawn before the action runs).
        bool closes = true;
        QString accessibleName; // empty: the label
    };

    explicit ScanChoices(QWidget* parent = nullptr);

    // Shows `title` and the choices, replacing what was shown; `opened` counts each offer, so that
    // scanning starts again at the first choice of a new offer.
    void offer(const QString& title, const QList<Choice>& choices);
    void setTitle(const QString& title);
    QString title() const;
    // Hides the choices (nothing runs).
    void withdraw();
    bool isOffered() const { return _offered; }
    int offers() const { return _offers; }
    QList<QPushButton*> buttons() const { return _buttons; }

    // The most entries of a list shown at once.
    static constexpr int groupSize = 8;
    // A list of `labels` as choices: up to groupSize of them with "Cancel"; more in groups of up to
    // groupSize ("Space to 3"), each opening its entries with "Cancel". `fixed` choices (such as
    // "Choose a file…") stand after the entries or groups, before "Cancel". `picked` gets the index.
    void offerList(const QString& title, const QStringList& labels, const QStringList& accessibleNames,
                   std::function<void(int)> picked, const QList<Choice>& fixed = {});

signals:
    // Offered, withdrawn, or other choices shown.
    void changed();

private:
    void offerGroup(const QString& title, const QStringList& labels, const QStringList& names, int from,
                    int to, const std::function<void(int)>& picked, const QList<Choice>& fixed);

    QLabel* _title;
    QGridLayout* _grid;
    QList<QPushButton*> _buttons;
    bool _offered = false;
    int _offers = 0;
};
