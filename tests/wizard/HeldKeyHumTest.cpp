// The demo's hum key: a hum from its press to its release, however many repeats come between,
// and the key reaches no control.
#include "HeldKeyHum.h"
#include "KeyCounter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void send(QWidget* to, QEvent::Type type, Qt::Key key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(to, &event);
}

TEST(HeldKeyHum, AHumFromPressToReleaseWithRepeatsAsOneHold) {
    QPushButton button(QStringLiteral("Next"));
    KeyCounter counter;
    button.installEventFilter(&counter);
    int starts = 0, stops = 0;
    HeldKeyHum hum(Qt::Key_F9, [&] { ++starts; }, [&] { ++stops; });
    send(&button, QEvent::KeyPress, Qt::Key_F9);
    EXPECT_TRUE(hum.held());
    for (int i = 0; i < 5; ++i) {
        send(&button, QEvent::KeyRelease, Qt::Key_F9, true);
        send(&button, QEvent::KeyPress, Qt::Key_F9, true);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    send(&button, QEvent::KeyRelease, Qt::Key_F9);
    EXPECT_FALSE(hum.held());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(counter.keys, 0) << "the hum key reached the control";
    // Other keys are the controls' own.
    send(&button, QEvent::KeyPress, Qt::Key_Space);
    send(&button, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(counter.keys, 2);
    EXPECT_EQ(starts, 1);
}

// A release that never comes (the keyboard went to another program) ends the hum; so does the
// end of the hum key itself.
TEST(HeldKeyHum, ALostKeyboardOrTheEndStopsTheHum) {
    QPushButton button(QStringLiteral("Next"));
    int stops = 0;
    {
        HeldKeyHum hum(Qt::Key_F9, [] {}, [&] { ++stops; });
        send(&button, QEvent::KeyPress, Qt::Key_F9);
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        EXPECT_FALSE(hum.held());
        EXPECT_EQ(stops, 1);
        send(&button, QEvent::KeyPress, Qt::Key_F9);
        EXPECT_TRUE(hum.held());
    }
    EXPECT_EQ(stops, 2);
}

} // namespace
