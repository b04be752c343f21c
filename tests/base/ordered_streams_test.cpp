#include "base/ordered_streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/fatal_text.h"

namespace slicemesh {
namespace {

struct Scratch {};

Workers<Scratch> scratch(int n) {
    return make_workers<Scratch>(n, [] { return std::make_unique<Scratch>(); });
}

// Task i writes its number i * 37 % 11 times in pieces of odd sizes (some tasks write
// nothing, some far more than a chunk or the budget).
void write_task(long long i, ChunkSink& sink) {
    const long long pieces = (i * 37) % 11 == 3 ? 4000 : (i * 37) % 11;
    for (long long k = 0; k < pieces; ++k) {
        const std::string text = "<" + std::to_string(i) + ":" + std::to_string(k) + ">";
        sink.write(text.data(), text.size());
    }
}

std::string one_thread_bytes(long long count) {
    std::string out;
    Workers<Scratch> one = scratch(1);
    stream_in_order(one, count, [](Scratch&, long long i, ChunkSink& sink) { write_task(i, sink); },
                    [&](const char* b, std::size_t n) { out.append(b, n); });
    return out;
}

// Small chunks and budget, so tasks ahead wait for their turn; later tasks often finish
// first. The bytes are the one-thread bytes whatever the threads.
TEST(StreamInOrder, WritesTheOneThreadBytesWhateverTheThreads) {
    const std::string want = one_thread_bytes(60);
    ASSERT_GT(want.size(), 40000u);
    for (int threads : {2, 3, 8}) {
        Workers<Scratch> workers = scratch(threads);
        std::string out;
        stream_in_order(workers, 60, [](Scratch&, long long i, ChunkSink& sink) {
            if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            write_task(i, sink);
        }, [&](const char* b, std::size_t n) { out.append(b, n); }, 64, 256);
        EXPECT_TRUE(out == want) << threads << " threads";
    }
}

// A task that fails beside others runs again alone: what it wrote before is not written
// twice, and the failure comes where one thread meets it.
TEST(StreamInOrder, AFailedTaskRunsAgainAloneWithoutRepeatingItsBytes) {
    for (bool fails_again : {false, true}) {
        std::atomic<int> attempts{0};
        auto make = [&](Scratch&, long long i, ChunkSink& sink) {
            if (i != 12) return write_task(i, sink);
            for (int k = 0; k < 300; ++k) sink.write("twelve ", 7);
            if (attempts++ == 0 || fails_again) fatal("task twelve failed.");
            sink.write("done", 4);
        };
        std::string want;
        {
            Workers<Scratch> one = scratch(1);
            attempts = fails_again ? 0 : 1;
            const std::string text = test::fatal_text([&] {
                stream_in_order(one, 30, make, [&](const char* b, std::size_t n) { want.append(b, n); }, 64, 512);
            });
            EXPECT_EQ(text, fails_again ? "task twelve failed.\n" : "<no error>");
        }
        attempts = 0;
        Workers<Scratch> workers = scratch(3);
        std::string out;
        const std::string text = test::fatal_text([&] {
            stream_in_order(workers, 30, make, [&](const char* b, std::size_t n) { out.append(b, n); }, 64, 512);
        });
        EXPECT_EQ(text, fails_again ? "task twelve failed.\n" : "<no error>");
        EXPECT_TRUE(out == want) << (fails_again ? "failing" : "recovering");
    }
}

// A task far ahead of the one being written holds no more than its budget.
TEST(StreamInOrder, TasksAheadHoldAtMostTheirBudget) {
    Workers<Scratch> workers = scratch(2);
    std::atomic<long long> made{0};
    long long most_ahead = 0;
    std::string out;
    stream_in_order(workers, 3, [&](Scratch&, long long i, ChunkSink& sink) {
        for (int k = 0; k < 100000; ++k) {
            sink.write("0123456789", 10);
            if (i == 1) ++made;
        }
    }, [&](const char* b, std::size_t n) {
        if (out.size() < 1000000) most_ahead = std::max(most_ahead, made.load() * 10);
        out.append(b, n);
    }, 1000, 20000);
    EXPECT_EQ(out.size(), 3000000u);
    EXPECT_LE(most_ahead, 20000 + 2 * 1000);
}

// Each task ahead may hold a few MiB at least, and up to 8 workers all of them together
// (two per worker in flight, one being written) less than 64 MiB.
TEST(StreamInOrder, TheBudgetAheadShrinksWithMoreWorkers) {
    for (std::size_t workers = 1; workers <= 64; ++workers) {
        SCOPED_TRACE(workers);
        EXPECT_GE(ahead_budget(workers), std::size_t{4} << 20);
        if (workers <= 8) {
            EXPECT_LT((2 * workers - 1) * ahead_budget(workers), std::size_t{64} << 20);
        }
        if (workers > 1) {
            EXPECT_LE(ahead_budget(workers), ahead_budget(workers - 1));
        }
    }
}

TEST(StreamInOrder, AFailingWriteStopsTheWorkers) {
    Workers<Scratch> workers = scratch(3);
    EXPECT_THROW(stream_in_order(workers, 1000, [](Scratch&, long long i, ChunkSink& sink) { write_task(i, sink); },
                                 [](const char*, std::size_t) { throw std::runtime_error("disk full"); }, 64, 256),
                 std::runtime_error);
}

}  // namespace
}  // namespace slicemesh
