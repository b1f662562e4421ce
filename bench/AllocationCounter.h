#pragma once
// Counts heap allocations: the program's operator new is replaced in
// AllocationCounter.cpp, which every benchmark links.

namespace bench {

/// Allocations made through operator new since the program started.
long AllocationCount();

}  // namespace bench
