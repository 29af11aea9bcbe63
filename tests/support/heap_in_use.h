// Bytes the test process holds on the heap right now, for checks that a long
// session does not grow. AddressSanitizer brings its own allocator, which
// glibc's statistics do not see, so it is asked instead.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUORBEL_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef QUORBEL_HEAP_FROM_ASAN
// From the sanitizer runtime; GCC does not ship the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace quorbel::testing {

inline long long HeapInUse() {
#ifdef QUORBEL_HEAP_FROM_ASAN
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(::mallinfo2().uordblks);
#endif
}

// Heap growth over `rounds` calls of round(i), measured after `warm_up`
// calls have filled whatever caches the rounds touch.
template <typename Round>
long long HeapGrowth(int warm_up, int rounds, Round&& round) {
  for (int i = 0; i < warm_up; ++i) round(i);
  const long long before = HeapInUse();
  for (int i = 0; i < rounds; ++i) round(i);
  return HeapInUse() - before;
}

}  // namespace quorbel::testing
