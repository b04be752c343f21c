#pragma once
// How many threads a run may use. The command lines are fixed, so the choice comes from
// the environment: SLICEMESH_THREADS=N when N is a positive integer, else every hardware
// thread. The output never depends on it.

namespace slicemesh {

// N for text of decimal digits naming a positive integer (at most 1024), else 0.
int parse_thread_count(const char* text);

// SLICEMESH_THREADS when it parses, else std::thread::hardware_concurrency(), at least 1.
int thread_count();

// At most threads, and no more than keep tasks of bytes_each under a gibibyte in flight
// (at least 1): huge slices are read one at a time, as memory allows.
int threads_within(int threads, double bytes_each);

}  // namespace slicemesh
