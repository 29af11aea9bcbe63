/*
 * Picks one folder path for each volume that has mount paths but no letter root among them, has
 * the source measure those folders in a single call, and turns what comes back into one
 * FilesystemAnswer per folder. Answers pair with folders by position alone, so the order
 * LetterlessFolders yields carries through to the result. A failure or silence becomes the
 * condition and reason of that one answer.
 */
#include "drives/folder_volumes.h"

#include <algorithm>

namespace quorbel {
namespace {

// "D:\\" or "D:": a drive letter's root, which the letters already cover.
bool LetterRoot(const std::string& path) {
  const bool letter = path.size() >= 2 && path[1] == ':' &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

}  // namespace

std::vector<std::string> LetterlessFolders(const std::vector<std::vector<std::string>>& volumes) {
  std::vector<std::string> folders;
  for (const auto& paths : volumes) {
    // One letter root anywhere in the list drops the whole volume: "C:\Data\" with "D:\" yields
    // nothing, while "C:\Data\" alone yields that folder.
    if (paths.empty() || std::any_of(paths.begin(), paths.end(), LetterRoot)) continue;
    if (std::find(folders.begin(), folders.end(), paths.front()) == folders.end()) {
      folders.push_back(paths.front());
    }
  }
  return folders;
}

std::vector<FilesystemAnswer> FolderVolumeAnswers(VolumeSource& source, int timeout_seconds) {
  return FolderAnswers(source, LetterlessFolders(source.VolumeMountPaths()), timeout_seconds);
}

std::vector<FilesystemAnswer> FolderAnswers(VolumeSource& source,
                                            const std::vector<std::string>& folders,
                                            int timeout_seconds) {
  if (folders.empty()) return {};
  const std::vector<VolumeAnswer> measured = source.MeasureFolders(folders, timeout_seconds * 1000);
  std::vector<FilesystemAnswer> answers;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    FilesystemAnswer answer;
    answer.name = folders[i];
    answer.letter = 0;
    answer.place = {folders[i], ""};
    // A source that came back short has not answered for the rest.
    static const VolumeAnswer kSilent;
    // Both operands are const lvalues, so got refers to the element or to kSilent without a copy;
    // kSilent keeps answered false and so takes the no-answer branch.
    const VolumeAnswer& got = i < measured.size() ? measured[i] : kSilent;
    answer.type = got.type;
    if (!got.answered) {
      answer.condition = SlotCondition::kNoAnswer;
      answer.reason = "cannot be read (no answer within " + std::to_string(timeout_seconds) + " s)";
    } else if (!got.measured) {
      answer.condition = SlotCondition::kUnreadable;
      answer.reason =
          "cannot be read (" +
          (got.reason.empty() ? std::string("the system gave no figures") : got.reason) + ")";
    } else {
      answer.condition = SlotCondition::kFigures;
      answer.space = got.space;
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}

}  // namespace quorbel
