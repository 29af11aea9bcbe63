#include "messages/standard_error.h"

namespace quorbel {

void SayOnStandardError(std::string_view text, std::FILE* stream) {
  // One call for the whole line: another thread's text never lands inside it.
  std::fprintf(stream, "%s%.*s\n", kStandardErrorPrefix, static_cast<int>(text.size()),
               text.data());
  std::fflush(stream);
}

}  // namespace quorbel
