#pragma once

#include <QAccessible>
#include <QObject>

#include <chrono>
#include <map>
#include <vector>

// Counts what the window tells assistive technology, in place of the platform's bridge: every
// event that reaches QAccessible::updateAccessibility while it is installed. Installing it turns
// accessibility on, as a screen reader would.
class AccessibleEventCounter {
public:
    struct Event {
        QObject* object;
        QAccessible::Event type;
        std::chrono::steady_clock::time_point at;
    };

    AccessibleEventCounter() {
        current() = this;
        QAccessible::installUpdateHandler(&AccessibleEventCounter::handle);
        QAccessible::setActive(true);
    }
    ~AccessibleEventCounter() {
        QAccessible::installUpdateHandler(nullptr);
        current() = nullptr;
    }
    AccessibleEventCounter(const AccessibleEventCounter&) = delete;
    AccessibleEventCounter& operator=(const AccessibleEventCounter&) = delete;

    void clear() { _events.clear(); }
    const std::vector<Event>& events() const { return _events; }
    // Events that tell of a changed value, name, description or state (what a live value sends).
    std::vector<Event> changes() const {
        std::vector<Event> out;
        for (const Event& e : _events)
            if (e.type == QAccessible::ValueChanged || e.type == QAccessible::NameChanged ||
                e.type == QAccessible::DescriptionChanged || e.type == QAccessible::StateChanged)
                out.push_back(e);
        return out;
    }
    std::map<QObject*, int> changesPerObject() const {
        std::map<QObject*, int> out;
        for (const Event& e : changes())
            ++out[e.object];
        return out;
    }

private:
    static AccessibleEventCounter*& current() {
        static AccessibleEventCounter* counter = nullptr;
        return counter;
    }
    static void handle(QAccessibleEvent* event) {
        if (AccessibleEventCounter* c = current())
            c->_events.push_back(Event{event->object(), event->type(), std::chrono::steady_clock::now()});
    }

    std::vector<Event> _events;
};
