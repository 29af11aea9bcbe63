#include "drives/measure.h"

#include <cmath>
#include <cstdio>

namespace quorbel {
namespace {

// Thousands of bytes, rounded down. The product is taken in extended
// precision and rounded to double before the floor, so 1999 bytes is 1k and
// the figures match what the program has always printed.
double Thousands(std::uint64_t bytes) {
  const long double product = static_cast<long double>(bytes) * 0.001;
  return std::floor(static_cast<double>(product));
}

// Free share in per cent, truncated; the used share is its complement so the
// two always add up to 100. A volume with no capacity counts as full.
int FreeShare(double total, double free) {
  if (!(total > 0)) return 0;
  if (free >= total) return 100;
  return static_cast<int>(static_cast<long double>(free) * 100 / total);
}

}  // namespace

DriveFacts AskDriveFacts(DriveSource& source, std::uint8_t index) {
  DriveFacts facts;
  facts.reachable = source.RootReachable(index);
  if (!facts.reachable) return facts;
  facts.extended = source.QueryExtended(index, facts.space);
  if (facts.extended == ExtendedQuery::kEntryMissing) {
    const auto drive_number = static_cast<std::uint8_t>(index + 1);
    facts.legacy_size = source.LegacySize(drive_number);
    facts.legacy_free = source.LegacyFree(drive_number);
  }
  return facts;
}

const char* FiguresText(const DriveFacts& facts, LineBuffer& MeasureText) {
  if (!facts.reachable) return kDiskReadError;

  double total = 0;
  double free = 0;
  switch (facts.extended) {
    case ExtendedQuery::kLibraryMissing:
      return kLibraryLoadError;
    case ExtendedQuery::kFailed:
      // The root answered a moment ago but the volume will not say its size:
      // as good as unreadable.
      return kDiskReadError;
    case ExtendedQuery::kOk:
      total = Thousands(facts.space.total_bytes);
      free = Thousands(facts.space.available_bytes);
      break;
    case ExtendedQuery::kEntryMissing:
      // A failed legacy query (-1) truncates to 0k.
      total = static_cast<double>(facts.legacy_size / 1000);
      free = static_cast<double>(facts.legacy_free / 1000);
      break;
  }

  const int free_share = FreeShare(total, free);
  const double used = total - free;
  const int used_share = 100 - free_share;
  std::snprintf(MeasureText.data(), MeasureText.size(), "%9.0fk %9.0fk(%3d%%) %9.0fk(%3d%%)", total,
                used, used_share, free, free_share);
  return MeasureText.data();
}

const char* MeasureDrive(DriveSource& source, std::uint8_t index, LineBuffer& MeasureText) {
  return FiguresText(AskDriveFacts(source, index), MeasureText);
}

}  // namespace quorbel
