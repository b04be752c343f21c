#pragma once
// A test-only replacement of operator new that throws std::bad_alloc for exactly one
// chosen allocation, as a large request on a full machine would fail.

namespace slicemesh::test {

// The allocation with this index (0 = the next one) fails; -1 lets all succeed.
void fail_allocation(long index);
// Allocations counted since the last fail_allocation call.
long allocations_seen();

}  // namespace slicemesh::test
