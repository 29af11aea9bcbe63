#include "drives/win32/win32_drive_source.h"

#include <windows.h>

#include <array>

#include "drives/measure.h"
#include "drives/win32/legacy_bytes.h"
#include "platform/win32/library_guard.h"

namespace quorbel {
namespace {

using RootPath = std::array<char, 4>;

RootPath RootOf(std::uint8_t index) {
  return {static_cast<char>('A' + index), ':', '\\', '\0'};
}

using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                           PULARGE_INTEGER);

// GetProcAddress hands out a generic function pointer; going through
// void(*)() is the conversion the compiler accepts without a warning.
GetDiskFreeSpaceExFn AsExtendedQuery(FARPROC entry) {
  return reinterpret_cast<GetDiskFreeSpaceExFn>(reinterpret_cast<void (*)()>(entry));
}

struct Clusters {
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD total_clusters = 0;
};

// drive_number 0 is the current drive, as the old run-time routines had it.
bool QueryClusters(std::uint8_t drive_number, Clusters& clusters) {
  RootPath root = RootOf(static_cast<std::uint8_t>(drive_number - 1));
  const char* path = drive_number == 0 ? nullptr : root.data();
  return GetDiskFreeSpaceA(path, &clusters.sectors_per_cluster, &clusters.bytes_per_sector,
                           &clusters.free_clusters, &clusters.total_clusters) != FALSE;
}

}  // namespace

DriveTypeCode Win32DriveSource::DriveType(std::uint8_t index) {
  const RootPath root = RootOf(index);
  return static_cast<DriveTypeCode>(GetDriveTypeA(root.data()));
}

bool Win32DriveSource::RootReachable(std::uint8_t index) {
  const RootPath root = RootOf(index);
  return GetFileAttributesA(root.data()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32DriveSource::NoMedium(std::uint8_t index) {
  const DWORD error = GetLastError();  // first: nothing may come between
  // Windows says "not ready" of an empty drive. Wine keeps a removable or
  // optical drive as a link to where its medium is mounted, and with nothing
  // mounted there the root has no path at all; a medium that is there but
  // fails answers with a read error instead.
  if (error != ERROR_NOT_READY && error != ERROR_NO_MEDIA_IN_DRIVE &&
      error != ERROR_PATH_NOT_FOUND) {
    return false;
  }
  const DriveTypeCode type = DriveType(index);
  return type == kDriveRemovable || type == kDriveCdrom;
}

ExtendedQuery Win32DriveSource::QueryExtended(std::uint8_t index, DiskSpace& space) {
  const LibraryGuard kernel(kKernelLibrary);
  if (!kernel) return ExtendedQuery::kLibraryMissing;
  const FARPROC entry = GetProcAddress(kernel.get(), "GetDiskFreeSpaceExA");
  if (entry == nullptr) return ExtendedQuery::kEntryMissing;

  const RootPath root = RootOf(index);
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  ULARGE_INTEGER total_free{};
  if (!AsExtendedQuery(entry)(root.data(), &available, &total, &total_free)) {
    return ExtendedQuery::kFailed;
  }
  space.total_bytes = total.QuadPart;
  space.available_bytes = available.QuadPart;
  space.free_bytes = total_free.QuadPart;
  return ExtendedQuery::kOk;
}

std::int32_t Win32DriveSource::LegacySize(std::uint8_t drive_number) {
  Clusters clusters;
  if (!QueryClusters(drive_number, clusters)) return -1;
  return ClampedByteCount(clusters.sectors_per_cluster, clusters.bytes_per_sector,
                          clusters.total_clusters);
}

std::int32_t Win32DriveSource::LegacyFree(std::uint8_t drive_number) {
  Clusters clusters;
  if (!QueryClusters(drive_number, clusters)) return -1;
  return ClampedByteCount(clusters.sectors_per_cluster, clusters.bytes_per_sector,
                          clusters.free_clusters);
}

}  // namespace quorbel
