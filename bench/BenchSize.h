#pragma once

#include <QtGlobal>

namespace quellix::bench {

// Whether the tests run this benchmark once to see that it still builds and
// runs (QUELLIX_BENCH_TINY=1), not to measure.
inline bool Tiny() { return qEnvironmentVariableIntValue("QUELLIX_BENCH_TINY") != 0; }

// The size a benchmark runs at: `full`, or `tiny` in that run.
inline int Sized(int full, int tiny) { return Tiny() ? tiny : full; }

// The least time a benchmark measures for: `seconds`, or one pass in that run.
inline double MinTime(double seconds) { return Tiny() ? 1e-6 : seconds; }

} // namespace quellix::bench
