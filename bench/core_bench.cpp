// The core's benchmarks: ./scripts/bench runs them with the release build on
// this machine's own mounts. Nothing here is asserted; the numbers go into
// docs/performance.md.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
