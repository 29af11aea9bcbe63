// The program's own strings are UTF-8; Windows' "A" calls speak the ANSI code
// page and the "W" calls UTF-16. Conversions happen where the two meet.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

std::string AnsiToUtf8(std::string_view ansi);
// Characters the ANSI code page lacks become its default character.
std::string Utf8ToAnsi(std::string_view utf8);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace quorbel
