#pragma once
// The D-Bus session bus as the program meets it: Qt's accessibility bridge connects to it as the first widget
// changes, on Qt's bus thread, while the main thread waits. Where the session has no bus (no address in the
// environment, no bus socket in the runtime folder), libdbus would "autolaunch" one: it forks from that thread to run
// dbus-launch and waits for its answer. A child forked from a threaded program may hang before it execs (in the
// sanitized build it spun for good, and outlived its killed parent); the start then waits with it, without a window.
// A bus started for this program alone would serve no screen reader either. So where no bus is there, the one
// connection is made at start-up with autolaunch refused, and Qt keeps that answer for every later user.

namespace velmor {

class SessionBus {
public:
    // Before any thread starts, as the environment may only change then: where no bus is there, the address is one
    // that libdbus refuses at once.
    SessionBus();
    // Once the application object exists and no thread reads the environment any more: the connection is tried now,
    // and the environment is as it was, so child programs still find or start a bus of their own.
    void connect();

private:
    bool refused_ = false;
};

} // namespace velmor
