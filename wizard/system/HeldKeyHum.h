#pragma once

#include <QObject>

#include <functional>

// A key held down as a hum, for trying the wizard against the simulated device: while `key` is
// held in any of the program's windows, the device hums (`start`), and it stops when the key is let
// go (`stop`) or the application loses the keyboard (a release that went elsewhere). The key's
// repeats are one hold; the key reaches nothing else.
class HeldKeyHum : public QObject {
    Q_OBJECT
public:
    HeldKeyHum(int key, std::function<void()> start, std::function<void()> stop, QObject* parent = nullptr);
    ~HeldKeyHum() override;

    bool held() const { return _held; }
    // The key's name for the window's title and the help, e.g. "F9".
    static QString keyName(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    int _key;
    std::function<void()> _start;
    std::function<void()> _stop;
    bool _held = false;
};
