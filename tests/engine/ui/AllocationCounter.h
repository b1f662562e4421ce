#pragma once
// Counts the allocations of the test program that links AllocationCounter.cpp,
// which replaces the global operator new.

namespace testing_support {

/// Every operator new call so far.
long AllocationCount();

}  // namespace testing_support
