#include "tests/tools/memory_failure/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Worker threads allocate too.
std::atomic<long> fail_at{-1};
std::atomic<long> seen{0};
}  // namespace

namespace slicemesh::test {
void fail_allocation(long index) {
    fail_at = index;
    seen = 0;
}
long allocations_seen() { return seen; }
}  // namespace slicemesh::test

// The plain forms; the array forms forward to them.
void* operator new(std::size_t size) {
    if (seen.fetch_add(1) == fail_at.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// A sanitizer runtime defines every form itself, so the nothrow forms are replaced too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
