#include "drives/measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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
  if (!facts.reachable) {
    facts.no_medium = source.NoMedium(index);
    return facts;
  }
  facts.extended = source.QueryExtended(index, facts.space);
  if (facts.extended == ExtendedQuery::kEntryMissing) {
    const auto drive_number = static_cast<std::uint8_t>(index + 1);
    facts.legacy_size = source.LegacySize(drive_number);
    facts.legacy_free = source.LegacyFree(drive_number);
  }
  return facts;
}

const char* LibraryLoadErrorText() {
  static const std::string text = std::string(kKernelLibrary) + " Loading Error";
  return text.c_str();
}

namespace {

// The figures a line shows, in thousands of bytes and per cent.
struct Figures {
  double total;
  double free;
  int free_share;
  int used_share;
};

// The figures, or the constant message shown in their place.
struct Reading {
  std::optional<Figures> figures;
  const char* message = nullptr;
};

Reading ReadFigures(const DriveFacts& facts) {
  if (!facts.reachable) return {std::nullopt, kDiskReadError};

  double total = 0;
  double free = 0;
  switch (facts.extended) {
    case ExtendedQuery::kLibraryMissing:
      return {std::nullopt, LibraryLoadErrorText()};
    case ExtendedQuery::kFailed:
      // The root answered a moment ago but the volume will not say its size:
      // as good as unreadable.
      return {std::nullopt, kDiskReadError};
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
  return {Figures{total, free, free_share, 100 - free_share}, nullptr};
}

}  // namespace

const char* FiguresText(const DriveFacts& facts, LineBuffer& MeasureText) {
  const Reading reading = ReadFigures(facts);
  if (!reading.figures) return reading.message;
  const Figures& figures = *reading.figures;
  std::snprintf(MeasureText.data(), MeasureText.size(), "%9.0fk %9.0fk(%3d%%) %9.0fk(%3d%%)",
                figures.total, figures.total - figures.free, figures.used_share, figures.free,
                figures.free_share);
  return MeasureText.data();
}

std::optional<int> ShownUsedShare(const DriveFacts& facts) {
  const Reading reading = ReadFigures(facts);
  if (!reading.figures) return std::nullopt;
  return reading.figures->used_share;
}

std::optional<SpaceBytes> ShownBytes(const DriveFacts& facts) {
  if (!ReadFigures(facts).figures) return std::nullopt;
  if (facts.extended == ExtendedQuery::kOk) {
    const DiskSpace& space = facts.space;
    return SpaceBytes{space.total_bytes, std::min(space.available_bytes, space.total_bytes)};
  }
  // The legacy query: a failed one (-1) counts as nothing.
  const auto size = static_cast<std::uint64_t>(std::max(facts.legacy_size, 0));
  const auto free = static_cast<std::uint64_t>(std::max(facts.legacy_free, 0));
  return SpaceBytes{size, std::min(free, size)};
}

const char* MeasureDrive(DriveSource& source, std::uint8_t index, LineBuffer& MeasureText) {
  return FiguresText(AskDriveFacts(source, index), MeasureText);
}

}  // namespace quorbel
