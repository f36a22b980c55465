#pragma once

#include <thread>

// Start-up work that needs neither the application object nor a window, done on a thread of its own while
// this one makes them; as the application object's first base, it begins before that object is made. The
// thread reads the system's font configuration (files parsed, caches mapped: several milliseconds, which the
// main window's first text measured would wait for), then sets up the database client library, which the
// first connection would wait for (see init_client_library).
class EarlyStart {
protected:
    EarlyStart();
    ~EarlyStart();

private:
    std::thread work_;
};

// Waits until the font configuration is read: before the first window is shown. At once when nothing
// reads it early.
void wait_for_font_configuration();
