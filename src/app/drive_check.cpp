/*
 * Measures the covered drive letters and folder volumes in one round against one deadline, then
 * hands the answers to JudgeCheck. The command line becomes a Selection that is asked twice: by
 * name before any work starts, and by kind once the kind is known. Letters go to the workers and
 * folders to the volume source, and both come back as FilesystemAnswer entries in one list. When
 * paths were named, that list is put in their order and the places mounted nowhere are added. Path
 * comparisons go through Tidied, so spelling differences in case or slashes do not matter.
 */
#include "app/drive_check.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/check_outcome.h"
#include "drives/measure.h"
#include "drives/scan.h"

namespace quorbel {
namespace {

struct KindName {
  const char* word;
  DriveTypeCode type;
};

constexpr KindName kKindWords[] = {
    {"fixed", kDriveFixed},   {"removable", kDriveRemovable}, {"cdrom", kDriveCdrom},
    {"remote", kDriveRemote}, {"ramdisk", kDriveRamDisk},     {"unknown", kDriveUnknown},
};

// Only ASCII letters change case. Other bytes, such as those of a UTF-8 name, must match exactly.
char Folded(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c == '/' ? '\\' : c;
}

// The common spelling that SamePlace compares: "d:", "D:/" and "D:\" all become "D:". A path made
// only of slashes becomes empty.
std::string Tidied(std::string_view path) {
  std::string tidy;
  for (const char c : path) tidy += Folded(c);
  while (!tidy.empty() && tidy.back() == '\\') tidy.pop_back();
  return tidy;
}

bool Listed(const std::vector<DriveTypeCode>& kinds, DriveTypeCode type) {
  return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

// A word that names no kind is dropped without a sound here; UnknownKindError is what reports it.
std::vector<DriveTypeCode> KindsOf(const std::vector<std::string>& words) {
  std::vector<DriveTypeCode> kinds;
  for (const std::string& word : words) {
    if (const auto kind = KindOfTypeWord(word)) kinds.push_back(*kind);
  }
  return kinds;
}

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view name) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [name](const std::string& pattern) { return GlobMatches(pattern, name); });
}

// What the command line says of the drives: which kinds it adds or leaves
// out, which places it names.
struct Selection {
  std::vector<DriveTypeCode> included;
  std::vector<DriveTypeCode> excluded;
  // A reference, so the options must outlive the selection.
  const MonitorOptions& options;

  bool Named(std::string_view name) const {
    return std::any_of(options.paths.begin(), options.paths.end(),
                       [name](const std::string& path) { return SamePlace(path, name); });
  }
  // Before anything is asked of it: is the place to be measured at all?
  bool Wanted(std::string_view name) const {
    // A matching glob wins even over a path named with -p. With no paths named, everything else is
    // wanted.
    if (MatchesAny(options.exclude_paths, name)) return false;
    return options.paths.empty() || Named(name);
  }
  // Once its kind is known.
  bool Covered(DriveTypeCode type, bool no_medium, bool named) const {
    // The order is the rule: an excluded kind stays out even when its drive is named, while naming
    // a drive or including its kind overrides the defaults below. An optical drive D: given with
    // -p is covered even when empty, but not together with --exclude-type cdrom.
    if (Listed(excluded, type)) return false;
    if (named || Listed(included, type)) return true;
    switch (type) {
      case kDriveFixed:
      case kDriveRamDisk:
      case kDriveRemote:
      case kDriveUnknown:
        return true;
      case kDriveRemovable:
      case kDriveCdrom:
        return !no_medium;
      default:
        return false;
    }
  }
  // The kinds whose drives are measured: a kind left out is never asked
  // for its space. Fixed and RAM disks always are; they are left out after.
  DriveBoxes Boxes() const {
    DriveBoxes boxes;
    boxes[kBoxHardDisk] = true;
    boxes[kBoxRemovable] = !Listed(excluded, kDriveRemovable);
    boxes[kBoxCdrom] = !Listed(excluded, kDriveCdrom);
    boxes[kBoxRemote] = !Listed(excluded, kDriveRemote);
    boxes[kBoxUnknown] = !Listed(excluded, kDriveUnknown);
    return boxes;
  }
};

std::string NoAnswerReason(int timeout_seconds) {
  return "cannot be read (no answer within " + std::to_string(timeout_seconds) + " s)";
}

std::string WithReason(const char* what, const std::string& reason) {
  return std::string(what) + " (" +
         (reason.empty() ? std::string("the system gave no figures") : reason) + ")";
}

// The space as df counts it. A legacy answer, or a source that gives no
// count of every free byte, has the user's free space for it.
DiskSpace SpaceOf(const DriveFacts& facts) {
  DiskSpace space = facts.space;
  if (facts.extended == ExtendedQuery::kEntryMissing) {
    // Negative legacy figures become 0 before the cast; -1 would otherwise turn into
    // 18446744073709551615 bytes.
    space = {static_cast<std::uint64_t>(std::max(facts.legacy_size, 0)),
             static_cast<std::uint64_t>(std::max(facts.legacy_free, 0)), 0, 0, 0};
  }
  // With 40 bytes available and a free count of 0, the free count becomes 40; a free count of 50
  // stays as it is.
  space.free_bytes = std::max(space.free_bytes, space.available_bytes);
  return space;
}

FilesystemAnswer NotMounted(const std::string& path) {
  FilesystemAnswer answer;
  answer.name = path;
  answer.type = kDriveNoRootDir;
  // Not kNotMeasured, which JudgeCheck lists among the problems that make a run UNKNOWN.
  answer.condition = SlotCondition::kUnreadable;
  answer.reason = "not mounted";
  return answer;
}

// One letter's answer, or nothing when the check does not cover it.
std::optional<FilesystemAnswer> LetterAnswerFor(std::uint8_t index,
                                                const std::optional<LetterAnswer>& answer,
                                                LetterWorkers& workers,
                                                const Selection& selection) {
  FilesystemAnswer result;
  const char letter = static_cast<char>('A' + index);
  result.name = std::string{letter, ':', '\\'};
  result.letter = letter;
  result.place = workers.PlaceOf(index);
  const bool named = selection.Named(result.name);
  if (!answer) {
    result.type = workers.TypeWithoutAnswer(index);
    // Whether a medium is present is not known without an answer, so false is passed and a silent
    // removable drive counts as covered.
    if (!selection.Covered(result.type, false, named)) return std::nullopt;
    result.condition = SlotCondition::kNoAnswer;
    result.reason = NoAnswerReason(selection.options.timeout_seconds);
    return result;
  }
  result.type = answer->type;
  if (!answer->unmeasured_reason.empty()) {
    if (!selection.Covered(result.type, false, named)) return std::nullopt;
    result.condition = SlotCondition::kNotMeasured;
    result.reason = "not measured: " + answer->unmeasured_reason;
    return result;
  }
  // A named letter with no drive behind it is reported as not mounted, an unnamed one is passed
  // over. A drive whose kind was left out gives nothing even when it was named.
  if (!answer->measured) {
    // No drive there, or a kind left out.
    if (named && (result.type == kDriveNoRootDir || result.type > kDriveRamDisk)) {
      return NotMounted(result.name);
    }
    return std::nullopt;
  }
  // Worked out before the question of coverage, because an empty removable or optical drive is
  // covered only when it is named or its kind included.
  result.condition = ConditionOf(*answer, result.type);
  if (!selection.Covered(result.type, result.condition == SlotCondition::kNoMedium, named)) {
    return std::nullopt;
  }
  switch (result.condition) {
    case SlotCondition::kFigures:
      result.space = SpaceOf(answer->facts);
      break;
    case SlotCondition::kLibraryMissing:
      result.reason = WithReason("cannot be read", LibraryLoadErrorText());
      break;
    case SlotCondition::kNoAccess:
      result.reason = WithReason("no access", answer->unread_reason);
      break;
    case SlotCondition::kGone:
      result.reason = "gone";
      break;
    // Also takes kNoMedium, which gets this far only for a drive that was named or whose kind was
    // included.
    default:
      result.reason = WithReason("cannot be read", answer->unread_reason);
      break;
  }
  return result;
}

}  // namespace

std::optional<DriveTypeCode> KindOfTypeWord(std::string_view word) {
  for (const KindName& kind : kKindWords) {
    // Tidying both sides is what makes the words match in any case.
    if (Tidied(word) == Tidied(kind.word)) return kind.type;
  }
  return std::nullopt;
}

std::string UnknownKindError(const MonitorOptions& options) {
  // The included words are looked at first, so a bad one there is reported before a bad excluded
  // one.
  for (const auto* list : {&options.include_types, &options.exclude_types}) {
    for (const std::string& word : *list) {
      if (!KindOfTypeWord(word)) {
        return "'" + word +
               "' is not a drive kind: fixed, removable, cdrom, remote, ramdisk or unknown";
      }
    }
  }
  return {};
}

bool SamePlace(std::string_view a, std::string_view b) {
  return Tidied(a) == Tidied(b);
}

// Goes back only to the last star, which is enough because an earlier star never needs to take
// more once a later one has been reached. For "*b" and "abb" the star takes "a", matches the first
// b, finds the pattern used up with a character left, takes "ab" and then matches. The name is not
// tidied: "D:" does not match "D:\", but "D:*" does.
bool GlobMatches(std::string_view pattern, std::string_view name) {
  // The last star and where the name stood then: on a mismatch the star
  // takes one more character.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    // Tested before the plain comparison, so that a star in the pattern is a wildcard even where
    // the name itself has a star.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing, so "D:\*" also matches "D:\". Anything else left means that the
  // name ended too soon.
  return p == pattern.size();
}

RunOutcome CheckDrives(LetterWorkers& workers, VolumeSource& volumes, const AlertLimits& limits,
                       const MonitorOptions& options) {
  const Selection selection{KindsOf(options.include_types), KindsOf(options.exclude_types),
                            options};
  const DriveBoxes boxes = selection.Boxes();
  const int timeout = options.timeout_seconds;

  // Every letter's work starts at once; the folders are measured meanwhile,
  // so the whole check keeps the one deadline.
  workers.BeginScan();
  // Read from the same clock that the wait below is checked against. The timeout is widened before
  // it is multiplied, so a large one cannot overflow an int; 5 seconds add 5000.
  const std::int64_t deadline = workers.NowMs() + std::int64_t{timeout} * 1000;
  std::array<bool, DriveCount> started{};
  int outstanding = 0;
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    const std::string root{static_cast<char>('A' + index), ':', '\\'};
    // A letter still busy is neither started nor counted, so the loop below does not wait for it.
    // Its answer stays empty and LetterAnswerFor reports it as not answering.
    if (!selection.Wanted(root) || workers.StillRunning(index)) continue;
    workers.Start(index, boxes);
    started[index] = true;
    ++outstanding;
  }
  std::vector<std::string> folders;
  for (const std::string& folder : LetterlessFolders(volumes.VolumeMountPaths())) {
    if (selection.Wanted(folder)) folders.push_back(folder);
  }
  const std::vector<FilesystemAnswer> folder_answers = FolderAnswers(volumes, folders, timeout);

  std::array<std::optional<LetterAnswer>, DriveCount> answers;
  while (outstanding > 0) {
    const std::optional<AnsweredLetter> answered = workers.WaitForAnswer(deadline);
    if (!answered) {
      // An empty wait does not by itself mean that time is up; only the clock ends the loop early.
      if (workers.NowMs() >= deadline) break;
      continue;
    }
    const std::uint8_t index = answered->index;
    // An answer for a letter not started in this round, or a second one for the same letter, must
    // not lower the count, or the loop would stop while another letter is still awaited.
    if (index >= DriveCount || !started[index] || answers[index]) continue;
    answers[index] = answered->answer;
    --outstanding;
  }
  workers.EndScan();

  std::vector<FilesystemAnswer> found;
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    const std::string root{static_cast<char>('A' + index), ':', '\\'};
    if (!selection.Wanted(root)) continue;
    // A letter still stuck from before counts as not answering.
    if (auto answer = LetterAnswerFor(index, answers[index], workers, selection)) {
      found.push_back(std::move(*answer));
    }
  }
  for (const FilesystemAnswer& answer : folder_answers) {
    if (selection.Covered(answer.type, false, selection.Named(answer.name))) {
      found.push_back(answer);
    }
  }
  // Without named paths the order is letters from A on, then folders.
  if (options.paths.empty()) return JudgeCheck(found, limits, options);

  // In the order they were named, each once. A root or a volume's folder
  // that is not among them was left out by its kind; anything else is
  // mounted nowhere.
  std::vector<FilesystemAnswer> named;
  for (const std::string& path : options.paths) {
    const auto same = [&path](const FilesystemAnswer& answer) {
      return SamePlace(answer.name, path);
    };
    // Compares with the answers already taken: after "d:" has brought in "D:\", a later "D:/" is
    // skipped.
    if (std::any_of(named.begin(), named.end(), same)) continue;
    const auto at = std::find_if(found.begin(), found.end(), same);
    if (at != found.end()) {
      named.push_back(*at);
      continue;
    }
    const std::string tidy = Tidied(path);
    // Tidied has already raised the case and dropped the trailing slash, so "d:\" arrives here as
    // "D:".
    const bool root = tidy.size() == 2 && tidy[1] == ':' && tidy[0] >= 'A' && tidy[0] <= 'Z';
    const bool folder = std::any_of(folders.begin(), folders.end(),
                                    [&path](const std::string& f) { return SamePlace(f, path); });
    // The path is one of those named, so Wanted is false here only when a glob excludes it. Such a
    // path is left out in silence instead of being called not mounted.
    if (!root && !folder && selection.Wanted(path)) named.push_back(NotMounted(path));
  }
  return JudgeCheck(named, limits, options);
}

}  // namespace quorbel
