// The cluster-based free-space query gives its answer as three 32-bit
// factors; the program has always used their product as a signed 32-bit
// byte count.
#pragma once

#include <cstdint>
#include <limits>

namespace quorbel {

// The product in 64 bits, so that it cannot overflow while being formed
// (three 32-bit factors can exceed 64 bits only in theory, and a volume that
// large is clamped just the same). Drives of 2 GiB or more do not fit the
// signed 32-bit answer: they are reported as INT32_MAX bytes, the largest
// count the old interface can carry, rather than wrapping to a negative size.
constexpr std::int32_t ClampedByteCount(std::uint32_t sectors_per_cluster,
                                        std::uint32_t bytes_per_sector, std::uint32_t clusters) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::uint64_t cluster_bytes = std::uint64_t{sectors_per_cluster} * bytes_per_sector;
  if (cluster_bytes != 0 && clusters > kMax / cluster_bytes) return static_cast<std::int32_t>(kMax);
  const std::uint64_t bytes = cluster_bytes * clusters;
  return static_cast<std::int32_t>(bytes < kMax ? bytes : kMax);
}

}  // namespace quorbel
