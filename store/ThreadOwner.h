#pragma once

#include <QtGlobal>

#include <thread>

// The thread an object belongs to: the one that made it. check() asserts in a debug build that
// the caller is that thread, and is nothing in a release build.
class ThreadOwner {
public:
    // `where` names the caller in the assertion's message.
    void check(const char *where) const
    {
        Q_ASSERT_X(std::this_thread::get_id() == owner_, where, "called off its owning thread");
        Q_UNUSED(where);
    }

private:
    const std::thread::id owner_ = std::this_thread::get_id();
};
