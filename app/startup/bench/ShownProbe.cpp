// Preloaded (LD_PRELOAD) into a program whose start is measured: its QApplication::exec() lets the events queued so
// far run, so the window that was shown before the event loop is laid out, exposed and painted, and then ends the
// process at once with the exit code 42, which tells the measuring side that the loop was reached.
#include <QApplication>

#include <unistd.h>

int QApplication::exec() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ::_exit(42);
}
