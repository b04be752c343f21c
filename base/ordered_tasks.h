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
    std::mutex mutex;
    std::condition_variable changed;
    long long next = 0;  // the next task to take
    long long used = 0;  // tasks whose results are used
    bool stop = false;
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
            std::lock_guard lock(mutex);
            slot_of(i) = std::move(done);
        }
        changed.notify_all();
    };
    auto work = [&](Worker& worker) {
        for (;;) {
            long long i;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < used + window; });
                if (stop || next >= count) return;
                i = next++;
            }
            make_task(worker, i);
        }
    };

    std::vector<std::thread> threads;
    // Stops and joins the threads however this function is left.
    struct Joiner {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : threads) t.join();
        }
    } joiner{mutex, changed, stop, threads};
    // The calling thread is the first worker; a thread that cannot be started leaves the
    // work to those that could.
    try {
        threads.reserve(workers.size() - 1);
        for (std::size_t k = 1; k < workers.size(); ++k) threads.emplace_back(work, std::ref(*workers[k]));
    } catch (const std::exception&) {
    }
    if (threads.empty()) {
        for (long long i = 0; i < count; ++i) use(i, make(*workers.front(), i));
        return;
    }

    for (long long i = 0; i < count; ++i) {
        Slot turn;
        {
            std::unique_lock lock(mutex);
            // While task i is not done, the calling thread makes the next task itself.
            while (!slot_of(i).ready) {
                if (next < count && next < used + window) {
                    const long long j = next++;
                    lock.unlock();
                    make_task(*workers.front(), j);
                    lock.lock();
                } else {
                    changed.wait(lock);
                }
            }
            Slot& slot = slot_of(i);
            turn = std::move(slot);
            slot = Slot{};
            ++used;
        }
        changed.notify_all();
        if (turn.error) {
            turn = Slot{};
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : threads) t.join();
            threads.clear();
            slots.clear();
            for (; i < count; ++i) use(i, make(*workers.front(), i));
            return;
        }
        if (!turn.warnings.empty()) std::fputs(turn.warnings.c_str(), stderr);
        use(i, std::move(*turn.result));
    }
}

}  // namespace slicemesh
