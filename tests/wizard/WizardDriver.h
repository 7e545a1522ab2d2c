#pragma once

#include "AlertQueue.h"
#include "ContainerView.h"
#include "EventWait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <chrono>
#include <functional>

// Drives the wizard from outside, as a user would, for the tests and the screenshot renderer:
// runs the event loop until something holds, finds the alert on screen and answers it.
class WizardDriver {
public:
    // Runs the GUI thread's events until `condition` holds or `timeoutMs` has passed.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 8000) {
        return waitUntil(condition, std::chrono::milliseconds(timeoutMs));
    }

    // Runs the event loop for a while (lets timers and animations move).
    static void spin(int milliseconds) { spinFor(std::chrono::milliseconds(milliseconds)); }

    static QMessageBox* alert(const ContainerView& container) { return container.alerts().currentBox(); }

    // In another language than English the alerts' titles and buttons are not the English texts
    // the callers name: then any alert on screen is taken for the one waited for, and the buttons
    // "Yes", "No" and "OK" are found by their roles.
    static bool& anyLanguage() {
        static bool any = false;
        return any;
    }

    // Waits for an alert with this title to be on screen.
    static QMessageBox* waitForAlert(const ContainerView& container, const QString& title,
                                     int timeoutMs = 8000) {
        QMessageBox* found = nullptr;
        waitFor(
            [&] {
                QMessageBox* box = alert(container);
                if (box && (anyLanguage() || box->windowTitle() == title) && box->isVisible())
                    found = box;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }

    // The alert's button with this label; a platform theme may mark a mnemonic in a standard
    // button's label ("&OK" with the GTK 3 theme), which does not count.
    static QAbstractButton* alertButton(QMessageBox* box, const QString& text) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text || QString(b->text()).remove(QLatin1Char('&')) == text)
                return b;
        if (anyLanguage()) {
            const QMessageBox::ButtonRole role = text == QLatin1String("Yes") ? QMessageBox::DestructiveRole
                                                 : text == QLatin1String("No") ? QMessageBox::RejectRole
                                                 : text == QLatin1String("OK") ? QMessageBox::AcceptRole
                                                                               : QMessageBox::InvalidRole;
            for (QAbstractButton* b : box->buttons())
                if (role != QMessageBox::InvalidRole && box->buttonRole(b) == role)
                    return b;
        }
        return nullptr;
    }

    // Clicks the alert's button with this label; false when there is none.
    static bool answer(QMessageBox* box, const QString& text) {
        QAbstractButton* b = box ? alertButton(box, text) : nullptr;
        if (!b)
            return false;
        b->click();
        return true;
    }

    // Whether the widget shows its whole text at the size it has (a wrapped label its height for
    // its width, anything else its minimum size).
    static bool showsItsWholeText(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap())
                return label->height() >= label->heightForWidth(label->width());
            return label->width() >= label->minimumSizeHint().width();
        }
        return w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height();
    }
};
