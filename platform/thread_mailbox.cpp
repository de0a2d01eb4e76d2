#include "thread_mailbox.h"

#include <QMetaObject>

#include <utility>

namespace platform {

ThreadMailbox::ThreadMailbox(QObject* parent) : QObject(parent) {}

void ThreadMailbox::post(std::function<void()> call) {
    bool wakeUp = false;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        wakeUp = !std::exchange(m_wakeUpPosted, true);
    }
    // One wake-up is pending at a time; it takes every call posted until it runs.
    if (wakeUp)
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void ThreadMailbox::deliver() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(m_mutex);
        calls.swap(m_calls);
        m_wakeUpPosted = false;
    }
    for (const std::function<void()>& call : calls)
        call();
}

} // namespace platform
