// Compiled, not linked, by the tests session_has_no_qt (against the device session's include
// directories, where it must fail: no Qt header is reachable there) and switch_sees_qt (against the
// switch's, where it must compile, so that the first test fails for the right reason).
#include <QtCore/QtGlobal>
#include <QtGlobal>

int sessionQtProbe() {
    return QT_VERSION_MAJOR;
}
