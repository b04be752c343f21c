/*
 * Tests the thread count parser, thread_count and its environment variable, run_in_order and
 * make_workers. Results must reach the use callback in task order whatever the thread count, with
 * no more than the window of results made ahead. A failure or warning must appear at its task's
 * turn. A task that fails beside others must run again alone, and a worker that cannot be made
 * must shrink the pool instead of failing the run.
 */
#include "base/ordered_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "base/thread_count.h"
#include "tests/support/fatal_text.h"

namespace slicemesh {
namespace {

TEST(ThreadCount, ParsesPositiveIntegersOnly) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"1", 1},      {"2", 2},    {"16", 16},  {"0016", 16}, {"1024", 1024}, {"99999999999", 1024},
        {nullptr, 0},  {"", 0},     {"0", 0},    {"-2", 0},    {"+2", 0},       {"2x", 0},
        {" 2", 0},     {"2 ", 0},   {"1.5", 0},  {"x", 0},     {"0x10", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_thread_count(c.text), c.count) << (c.text ? c.text : "null");
}

TEST(ThreadCount, EnvironmentSetsItAndBadValuesAreIgnored) {
    const char* saved = std::getenv("SLICEMESH_THREADS");
    // The variable's value is saved and restored so that later tests see the environment as it
    // was; if it was unset before, it stays unset at the end.
    const std::string keep = saved ? saved : "";
    ::setenv("SLICEMESH_THREADS", "3", 1);
    EXPECT_EQ(thread_count(), 3);
    ::setenv("SLICEMESH_THREADS", "many", 1);
    const int fallback = thread_count();
    ::unsetenv("SLICEMESH_THREADS");
    // An unparseable value must give the same count as having no variable at all.
    EXPECT_EQ(fallback, thread_count());
    EXPECT_GE(thread_count(), 1);
    if (saved) ::setenv("SLICEMESH_THREADS", keep.c_str(), 1);
}

struct Counter {
    // Each worker has its own Counter, so summing the counters over all workers counts every task
    // that was made, on whichever thread it ran.
    int tasks = 0;  // tasks this worker made
};

Workers<Counter> counters(int n) {
    return make_workers<Counter>(n, [] { return std::make_unique<Counter>(); });
}

// Tasks finish out of order (later ones sooner), yet their results arrive in order.
TEST(RunInOrder, UsesResultsInTaskOrderWhateverTheThreads) {
    for (int threads : {1, 2, 3, 8}) {
        Workers<Counter> workers = counters(threads);
        std::vector<long long> seen;
        run_in_order(workers, 200, 4, [](Counter& c, long long i) {
            ++c.tasks;
            // Sleep times fall into a cycle of seven for neighbouring tasks, so a later task often
            // finishes before an earlier one and the ordering is actually exercised.
            std::this_thread::sleep_for(std::chrono::microseconds((200 - i) % 7 * 50));
            return i * i;
        }, [&](long long i, long long square) {
            EXPECT_EQ(square, i * i);
            seen.push_back(i);
        });
        ASSERT_EQ(seen.size(), 200u) << threads;
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<long long>(i));
        int total = 0;
        for (auto& w : workers) total += w->tasks;
        // A total of exactly 200 shows each task ran once, with none skipped or repeated.
        EXPECT_EQ(total, 200);
    }
}

TEST(RunInOrder, OneWorkerRunsOnTheCallingThread) {
    Workers<Counter> workers = counters(1);
    const std::thread::id caller = std::this_thread::get_id();
    // Comparing thread ids shows that with a single worker no thread is started.
    run_in_order(workers, 5, 2, [&](Counter&, long long) { return std::this_thread::get_id(); },
                 [&](long long, std::thread::id id) { EXPECT_EQ(id, caller); });
}

// Never more than window results are made ahead of the one in use.
TEST(RunInOrder, WindowBoundsTheResultsInFlight) {
    Workers<Counter> workers = counters(4);
    std::atomic<long long> highest{-1};
    long long worst = 0;
    run_in_order(workers, 100, 5, [&](Counter&, long long i) {
        // The loop raises highest to i unless another task has already set a higher index, so
        // highest is the furthest task made so far.
        long long h = highest.load();
        while (i > h && !highest.compare_exchange_weak(h, i)) {
        }
        return i;
    }, [&](long long i, long long) {
        // worst is the distance between the furthest task made and the result in use, which must
        // never exceed the window of 5.
        worst = std::max(worst, highest.load() - i);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    EXPECT_LE(worst, 5);
}

// The failing task's error comes after every earlier result and before any later one,
// as with one thread; so do warnings.
TEST(RunInOrder, FailureAndWarningsComeAtTheirTurn) {
    for (int threads : {1, 2, 4}) {
        Workers<Counter> workers = counters(threads);
        std::vector<long long> seen;
        testing::internal::CaptureStderr();
        const std::string text = test::fatal_text([&] {
            run_in_order(workers, 50, 8, [](Counter&, long long i) {
                if (i % 3 == 0) warn_in_slice("s" + std::to_string(i), "odd strip");
                // Tasks 10 and above fail, yet only the warnings of tasks 0, 3, 6 and 9 may be
                // printed. Warnings from tasks made ahead, such as 12, must be dropped with the
                // failure.
                if (i >= 10) fatal("bad task " + std::to_string(i) + ".");
                return i;
            }, [&](long long i, long long) { seen.push_back(i); });
        });
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, "bad task 10.\n") << threads;
        EXPECT_EQ(seen, (std::vector<long long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << threads;
        EXPECT_EQ(warnings, "s0 : odd strip (warning).\ns3 : odd strip (warning).\ns6 : odd strip (warning).\n"
                            "s9 : odd strip (warning).\n")
            << threads;
    }
}

// A task that fails beside others (out of memory, say) runs again alone on the calling
// thread, and the run goes on as with one thread.
TEST(RunInOrder, ATaskThatFailsBesideOthersRunsAgainAlone) {
    Workers<Counter> workers = counters(3);
    std::atomic<int> attempts{0};
    std::vector<long long> seen;
    run_in_order(workers, 40, 4, [&](Counter&, long long i) {
        // Only the first attempt throws, so attempts ends at 2 when task 7 is rerun alone exactly
        // once.
        if (i == 7 && attempts++ == 0) throw std::bad_alloc();
        return i;
    }, [&](long long i, long long r) {
        EXPECT_EQ(r, i);
        seen.push_back(i);
    });
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(attempts.load(), 2);
}

TEST(RunInOrder, AFailingUseStopsTheWorkers) {
    Workers<Counter> workers = counters(3);
    // A million tasks with a throwing use at task 20 shows that the workers stop and the exception
    // reaches the caller.
    EXPECT_THROW(run_in_order(workers, 1000000, 6, [](Counter&, long long i) { return i; },
                              [](long long i, long long) {
                                  if (i == 20) throw std::runtime_error("stop");
                              }),
                 std::runtime_error);
}

// One more worker's buffers that cannot be had mean fewer threads, not a failed run.
TEST(MakeWorkers, AFailedLaterWorkerMeansFewerThreads) {
    int made = 0;
    Workers<Counter> workers = make_workers<Counter>(4, [&] {
        // The third call of the factory throws, which must leave two workers. In contrast, a fatal
        // call inside the factory must still end the run with its message.
        if (made == 2) throw std::bad_alloc();
        ++made;
        return std::make_unique<Counter>();
    });
    EXPECT_EQ(workers.size(), 2u);
    EXPECT_EQ(test::fatal_text([] {
                  make_workers<Counter>(3, []() -> std::unique_ptr<Counter> { fatal("work memory allocation error."); });
              }),
              "work memory allocation error.\n");
}

}  // namespace
}  // namespace slicemesh
