/*
 * Tests ThreadMailbox. Calls posted from two worker threads run on the QCoreApplication's thread
 * in the order each worker posted them, and a call still pending when the mailbox is destroyed
 * never runs.
 */
#include "platform/thread_mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using platform::ThreadMailbox;

namespace {

// A fresh QCoreApplication per test; argc and argv are declared before app so they are initialised
// first and outlive it.
class ThreadMailboxTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "mailbox";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(ThreadMailboxTest, CallsFromWorkersRunOnTheObjectsThreadInTheirOrder) {
    constexpr int kCalls = 2000;
    ThreadMailbox box;
    // One list per worker; only the posted calls touch them, and they run on this thread.
    std::vector<int> seen[2];
    bool allOnThisThread = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kCalls; ++i) {
                // Each call carries its own data, written on the worker.
                auto payload = std::make_shared<int>(i);
                box.post([&, w, payload] {
                    allOnThisThread &= QThread::currentThread() == app.thread();
                    seen[w].push_back(*payload);
                });
            }
        });
    }
    // Every post is finished once the workers are joined; events are then pumped until both lists
    // are full or 30 seconds pass.
    for (std::thread& t : workers)
        t.join();
    const QDeadlineTimer deadline(30000);
    while ((seen[0].size() < kCalls || seen[1].size() < kCalls) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(allOnThisThread);
    for (const std::vector<int>& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kCalls));
        // Checks the order within each worker's list; how the two workers' calls interleave is not
        // checked.
        for (int i = 0; i < kCalls; ++i)
            ASSERT_EQ(s[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(ThreadMailboxTest, NothingRunsOnceTheMailboxIsGone) {
    std::atomic<int> ran{0};
    auto box = std::make_unique<ThreadMailbox>();
    std::thread([&] { box->post([&] { ++ran; }); }).join();
    // The mailbox goes while its wake-up may still be queued; the event pumping that follows would
    // run the call if it survived, and the test expects it not to.
    box.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran.load(), 0);
}

} // namespace
