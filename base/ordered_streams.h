#pragma once
// Bytes made by numbered tasks on worker threads and written strictly in task order by
// the calling thread, while they are made: the current task's bytes go out as it runs,
// and a task ahead of it holds at most a budget of bytes before it waits for its turn.
// Memory stays bounded however much one task writes, and the bytes are the one-thread
// bytes.
//
// A task that fails is not final, as with run_in_order: at its turn the workers stop and
// that task and the rest run again on the calling thread alone, the bytes of it already
// written being skipped, so a failure is exactly the one-thread failure. Warnings a task
// gives are written once its bytes are.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_chunk.h"
#include "base/diagnostics.h"
#include "base/ordered_tasks.h"

namespace slicemesh {

// Where a task writes: OutBuffer's reserve/commit formatting, in chunks handed on as they fill.
class ChunkSink {
public:
    // Every full chunk goes to publish, which hands back an empty one.
    using Publish = std::function<ByteChunk(ByteChunk&&)>;
    ChunkSink(std::size_t chunk_bytes, ByteChunk first, Publish publish)
        : chunk_bytes_(chunk_bytes), chunk_(std::move(first)), publish_(std::move(publish)) {}

    char* reserve(std::size_t count) {
        if (chunk_.size() != 0 && chunk_.size() + count > chunk_bytes_) chunk_ = publish_(std::move(chunk_));
        return chunk_.reserve(count);
    }
    void commit(const char* end) { chunk_.commit(end); }
    void write(const void* bytes, std::size_t count) {
        char* at = reserve(count);
        std::memcpy(at, bytes, count);
        commit(at + count);
    }
    // Hands on what is left.
    void finish() {
        if (chunk_.size() != 0) chunk_ = publish_(std::move(chunk_));
    }

private:
    std::size_t chunk_bytes_;
    ByteChunk chunk_;
    Publish publish_;
};

namespace stream_detail {
// Thrown into a task whose run was stopped, to unwind it.
struct Stopped {};
}  // namespace stream_detail

// The bytes a task ahead of the one being written may hold. A task that reaches it waits
// for the writer, so with few workers each may hold much of a large piece's output; with
// many, less. Two tasks per worker are in flight, so up to 8 workers the tasks ahead hold
// less than 64 MiB together.
inline std::size_t ahead_budget(std::size_t workers) {
    return std::max(std::size_t{4} << 20, (std::size_t{32} << 20) / std::max<std::size_t>(workers, 1));
}

// Calls make(worker, i, sink) for i = 0 .. count-1 on one thread per worker, and
// write(bytes, size) on the calling thread with every byte the tasks put in their sinks,
// task by task in order. With one worker everything runs on the calling thread. A
// task_budget of 0 is ahead_budget of the workers.
template <typename Worker, typename Make, typename Write>
void stream_in_order(Workers<Worker>& workers, long long count, Make make, Write write,
                     std::size_t chunk_bytes = std::size_t{1} << 20, std::size_t task_budget = 0) {
    if (task_budget == 0) task_budget = ahead_budget(workers.size());
    ChunkPool pool;
    // Runs tasks first.. on the calling thread, its sink writing straight through, the
    // first `skip` bytes (written before a failure beside others) left out.
    auto run_here = [&](long long first, std::size_t skip) {
        for (long long i = first; i < count; ++i) {
            ChunkSink sink(chunk_bytes, pool.take(chunk_bytes), [&](ByteChunk&& full) {
                const std::size_t size = full.size();
                const std::size_t dropped = std::min(skip, size);
                skip -= dropped;
                if (size > dropped) write(full.data() + dropped, size - dropped);
                full.clear();
                return std::move(full);
            });
            make(*workers.front(), i, sink);
            sink.finish();
        }
    };
    if (workers.size() <= 1 || count <= 1) {
        run_here(0, 0);
        return;
    }

    const long long window = 2 * static_cast<long long>(workers.size());
    struct Stream {
        std::deque<ByteChunk> ready;
        std::size_t bytes = 0;  // in ready
        bool done = false;
        std::exception_ptr error;
        std::string warnings;
    };
    std::vector<Stream> streams(static_cast<std::size_t>(window));
    ordered_detail::Turns turns(count, window);
    const auto stream_of = [&](long long i) -> Stream& { return streams[static_cast<std::size_t>(i % window)]; };

    auto work = [&](Worker& worker) {
        for (long long i; (i = turns.take()) >= 0;) {
            // A task ahead of the one being written waits once it holds its budget.
            auto publish = [&](ByteChunk&& full) {
                std::unique_lock lock(turns.mutex);
                Stream& s = stream_of(i);
                turns.changed.wait(lock, [&] { return turns.stop || s.bytes < task_budget; });
                if (turns.stop) throw stream_detail::Stopped{};
                s.bytes += full.size();
                s.ready.push_back(std::move(full));
                lock.unlock();
                turns.changed.notify_all();
                return pool.take(chunk_bytes);
            };
            std::string warnings;
            std::exception_ptr error;
            try {
                HeldWarnings hold(warnings);
                ChunkSink sink(chunk_bytes, pool.take(chunk_bytes), publish);
                make(worker, i, sink);
                sink.finish();
            } catch (const stream_detail::Stopped&) {
                return;
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(turns.mutex);
                Stream& s = stream_of(i);
                s.done = true;
                s.error = error;
                s.warnings = std::move(warnings);
            }
            turns.changed.notify_all();
        }
    };
    // The calling thread only writes.
    ordered_detail::WorkerThreads threads(turns, workers, 0, work);
    if (threads.none()) {
        run_here(0, 0);
        return;
    }

    for (long long i = 0; i < count; ++i) {
        std::size_t written = 0;  // bytes of task i written
        for (;;) {
            std::unique_lock lock(turns.mutex);
            Stream& s = stream_of(i);
            turns.changed.wait(lock, [&] { return !s.ready.empty() || s.done; });
            if (!s.ready.empty()) {
                ByteChunk chunk = std::move(s.ready.front());
                s.ready.pop_front();
                s.bytes -= chunk.size();
                lock.unlock();
                turns.changed.notify_all();
                write(chunk.data(), chunk.size());
                written += chunk.size();
                pool.give(std::move(chunk));
                continue;
            }
            if (s.error) {
                lock.unlock();
                threads.join();
                streams.clear();
                run_here(i, written);
                return;
            }
            const std::string warnings = std::move(s.warnings);
            s = Stream{};
            lock.unlock();
            turns.end_turn();
            if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);
            break;
        }
    }
}

}  // namespace slicemesh
