/*
 * Checks a queue that runs posted work on its own threads: in order with one thread, at the same
 * time with two, and finished before the destructor returns. Promises and futures with a time
 * limit stand where a broken queue would otherwise hang the test.
 */
#include "base/WorkQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace tarnwick {
namespace {

TEST(WorkQueue, RunsWorkInOrderOffTheCallingThreadAndWaitsForItOnDestruction) {
    std::vector<int> order;
    std::thread::id worker;
    {
        WorkQueue queue("test");
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(queue.post([&, i] {
                // The pause lets posting outrun the worker, so work is still waiting when the
                // block ends and the destructor has to finish it.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                order.push_back(i);
                worker = std::this_thread::get_id();
            }));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(WorkQueue, SeveralThreadsServeOneQueue) {
    WorkQueue queue("test", 2);
    std::promise<void> bothStarted;
    std::atomic<int> started = 0;
    std::promise<void> release;
    auto released = release.get_future().share();
    for (int i = 0; i < 2; ++i)
        queue.post([&, released] {
            // The increment is atomic and gives the new value, so one job alone sees 2; a second
            // set_value would throw.
            if (++started == 2) bothStarted.set_value();
            released.wait();
        });
    // Both jobs run at once, or this would wait forever.
    EXPECT_EQ(bothStarted.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);
    release.set_value();
}

TEST(WorkQueue, WorkIsDroppedWhenNoThreadCanBeStarted) {
    bool ran = false;
    WorkQueue queue("test", 1, [](std::function<void()>) { return false; });
    EXPECT_FALSE(queue.post([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(WorkQueue, AnExceptionFromTheWorkDoesNotEndTheProgramOrTheQueue) {
    std::promise<void> after;
    WorkQueue queue("test");
    // An exception that leaves a thread's function calls std::terminate, so the queue has to catch
    // it.
    queue.post([] { throw std::runtime_error("boom"); });
    queue.post([&] { after.set_value(); });
    EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
} // namespace tarnwick
