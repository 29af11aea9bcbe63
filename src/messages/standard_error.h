// The program's one voice on standard error: every error of a run without a
// box, every alert, every setting that could not be read, every word about
// why there is no window, one line each, after the program's name, as Unix
// programs say theirs, so that a mail from cron or a journal tells whose
// line it is.
#pragma once

#include <cstdio>
#include <string_view>

namespace quorbel {

inline constexpr char kStandardErrorPrefix[] = "quorbel: ";

// Writes the line at once: a run that dies next still has told it.
void SayOnStandardError(std::string_view text, std::FILE* stream = stderr);

}  // namespace quorbel
