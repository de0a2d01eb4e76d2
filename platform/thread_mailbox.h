#pragma once
// Calls handed from worker threads to the thread an object lives on (the window
// thread, as a rule), run there in the order they were posted.
//
// Each call is kept under a lock of ours until the receiving thread takes it;
// Qt's event queue only carries the wake-up, which names no data. The hand-over
// is then ordered by that lock alone, for the reader and for ThreadSanitizer,
// which cannot see the locks inside Qt that order a queued call's captures.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class ThreadMailbox : public QObject {
    Q_OBJECT
public:
    // Made on the receiving thread (the parent's, when one is given).
    explicit ThreadMailbox(QObject* parent = nullptr);

    // Any thread. The call runs on this object's thread after the calls posted
    // before it; it never runs once the mailbox is destroyed.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void deliver();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    bool m_wakeUpPosted = false;
};

} // namespace platform
