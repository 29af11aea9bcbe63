// How a value is spelt in a profile (INI) line, both ways: what a reader
// makes of the text after "=", and what a writer puts there so that the
// reader gives the value back as it was. The Linux reader and writer and the
// Windows one both go through here, as the profile calls on Windows read.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// Without the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);
// The value a line's text after "=" holds: without the blanks around it and
// without one pair of matching quotes (double or single) around the whole.
std::string_view ValueAsRead(std::string_view text);
// The text to write after "=" for value: the value itself, or the value in
// double quotes when blanks at its ends or quotes around it would not read
// back.
std::string ValueAsWritten(std::string_view value);

}  // namespace quorbel
