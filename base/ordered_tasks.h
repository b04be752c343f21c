#pragma once
// Work cut into numbered tasks that worker threads do in any order, while the results
// are used strictly in task order on the calling thread: the output is byte for byte what
// one thread makes. Each worker owns its scratch (grids, caches, buffers), so tasks share
// nothing but what they only read.
//
// A task that throws beside others is not final: at its turn the workers stop, and that
// task and the rest run again on the calling thread alone. A failure is then exactly the
// one-thread failure, and a task that ran out of memory beside others gets the memory
// they held. Warnings a task gives are held and written at its turn, so stderr reads as
// it would with one thread.

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/diagnostics.h"

namespace slicemesh {

template <typename Worker>
using Workers = std::vector<std::unique_ptr<Worker>>;

// Up to n workers made by make_worker(). A failure to make the first one ends the run; a
// later failure (memory for one more set of buffers) only means fewer threads.
template <typename Worker, typename MakeWorker>
Workers<Worker> make_workers(int n, MakeWorker make_worker) {
    Workers<Worker> workers;
    workers.push_back(make_worker());
    for (int k = 1; k < n; ++k) {
        try {
            workers.reserve(static_cast<std::size_t>(n));
            workers.push_back(make_worker());
        } catch (const std::exception&) {
            break;
        }
    }
    return workers;
}

namespace ordered_detail {

// The task numbers of an ordered run, handed out in order and never more than window
// past the last task used. Everything here is guarded by mutex.
struct Turns {
    Turns(long long tasks, long long most_ahead) : count(tasks), window(most_ahead) {}

    const long long count;
    const long long window;
    std::mutex mutex;
    std::condition_variable changed;
    long long next = 0;  // the next task to take
    long long used = 0;  // tasks whose turn is over
    bool stop = false;

    bool can_take() const { return next < count && next < used + window; }
    // For a worker thread: the next task, waiting while the window is full; -1 once every
    // task is taken or the run stopped.
    long long take() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || can_take(); });
        if (stop || next >= count) return -1;
        return next++;
    }
    void end_turn() {
        {
            std::lock_guard lock(mutex);
            ++used;
        }
        changed.notify_all();
    }
};

// One thread per worker from `first` on, each running work(worker); a thread that cannot
// be started leaves the work to those that could. join() (and the destructor) stops the
// turns and waits for every thread.
class WorkerThreads {
public:
    template <typename Worker, typename Work>
    WorkerThreads(Turns& turns, Workers<Worker>& workers, std::size_t first, Work work) : turns_(turns) {
        try {
            threads_.reserve(workers.size() - first);
            for (std::size_t k = first; k < workers.size(); ++k) threads_.emplace_back(work, std::ref(*workers[k]));
        } catch (const std::exception&) {
        }
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { join(); }

    bool none() const { return threads_.empty(); }
    void join() {
        {
            std::lock_guard lock(turns_.mutex);
            turns_.stop = true;
        }
        turns_.changed.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    Turns& turns_;
    std::vector<std::thread> threads_;
};

}  // namespace ordered_detail

// Calls use(i, make(worker, i)) for i = 0 .. count-1 in that order, make running on one
// thread per worker, the calling thread being the first (and the only one when there is
// one worker): it makes tasks too while the result it waits for is not done. At most
// window results wait for their turn, which bounds the memory in flight.
template <typename Worker, typename Make, typename Use>
void run_in_order(Workers<Worker>& workers, long long count, long long window, Make make, Use use) {
    using Result = std::invoke_result_t<Make&, Worker&, long long>;
    if (workers.size() <= 1 || count <= 1) {
        for (long long i = 0; i < count; ++i) use(i, make(*workers.front(), i));
        return;
    }
    if (window < static_cast<long long>(workers.size())) window = static_cast<long long>(workers.size());

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        std::string warnings;
        bool ready = false;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(window));
    ordered_detail::Turns turns(count, window);
    const auto slot_of = [&](long long i) -> Slot& { return slots[static_cast<std::size_t>(i % window)]; };

    // Makes task i and puts its result (or its failure) in the task's slot.
    auto make_task = [&](Worker& worker, long long i) {
        Slot done;
        {
            HeldWarnings hold(done.warnings);
            try {
                done.result.emplace(make(worker, i));
            } catch (...) {
                done.error = std::current_exception();
            }
        }
        done.ready = true;
        {
            std::lock_guard lock(turns.mutex);
            slot_of(i) = std::move(done);
        }
        turns.changed.notify_all();
    };
    // The calling thread is the first worker.
    ordered_detail::WorkerThreads threads(turns, workers, 1, [&](Worker& worker) {
        for (long long i; (i = turns.take()) >= 0;) make_task(worker, i);
    });
    if (threads.none()) {
        for (long long i = 0; i < count; ++i) use(i, make(*workers.front(), i));
        return;
    }

    for (long long i = 0; i < count; ++i) {
        Slot turn;
        {
            std::unique_lock lock(turns.mutex);
            // While task i is not done, the calling thread makes the next task itself.
            while (!slot_of(i).ready) {
                if (turns.can_take()) {
                    const long long j = turns.next++;
                    lock.unlock();
                    make_task(*workers.front(), j);
                    lock.lock();
                } else {
                    turns.changed.wait(lock);
                }
            }
            turn = std::move(slot_of(i));
            slot_of(i) = Slot{};
        }
        turns.end_turn();
        if (turn.error) {
            threads.join();
            slots.clear();
            for (; i < count; ++i) use(i, make(*workers.front(), i));
            return;
        }
        if (!turn.warnings.empty()) std::fputs(turn.warnings.c_str(), stderr);
        use(i, std::move(*turn.result));
    }
}

}  // namespace slicemesh
