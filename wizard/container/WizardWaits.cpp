/*
 * Holds callbacks back until a condition is met or polling has ended, and drops them if their
 * context object is destroyed first.
 */
#include "WizardWaits.h"

#include "QuorvellaneSwitch.h"

#include <QPointer>
#include <QTimer>

void WizardWaits::waitUntil(QObject* context, int intervalMs, std::function<bool()> ready,
                            std::function<void()> waiting, std::function<void()> done) {
    if (ready()) {
        done();
        return;
    }
    if (waiting)
        waiting();
    // Parented to the context, so destroying that also ends the wait.
    auto* timer = new QTimer(context);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, context,
                     [timer, ready = std::move(ready), waiting = std::move(waiting), done = std::move(done)] {
                         if (!ready()) {
                             if (waiting)
                                 waiting();
                             return;
                         }
                         // Stopped before done runs, since a nested event loop there could fire it
                         // again; deleted later because it is still emitting.
                         timer->stop();
                         timer->deleteLater();
                         done();
                     });
    timer->start();
}

void WizardWaits::stopPolling(QuorvellaneSwitch& quorvellane, QObject* context, std::function<void()> done) {
    // Becomes null if the context is destroyed before the callback runs.
    QPointer<QObject> guard(context);
    quorvellane.stopPolling([guard, done = std::move(done)] {
        if (guard)
            done();
    });
}
