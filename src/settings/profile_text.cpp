/*
 * Spells a value so that blanks and quotes at its ends survive a round trip: ValueAsWritten adds a
 * pair of quotes just where ValueAsRead would otherwise strip something.
 */
#include "settings/profile_text.h"

namespace quorbel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

bool QuotedWhole(std::string_view text) {
  // The size test keeps a lone quote from matching itself as both ends.
  return text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view ValueAsRead(std::string_view text) {
  text = TrimBlanks(text);
  // One pair of the same quote around the whole value goes; a lone quote
  // stays.
  if (QuotedWhole(text)) return text.substr(1, text.size() - 2);
  return text;
}

std::string ValueAsWritten(std::string_view value) {
  // A value "a" that has its own quotes goes out as ""a"", and reading takes off the outer pair.
  const bool plain = !QuotedWhole(value) && TrimBlanks(value).size() == value.size();
  if (plain) return std::string(value);
  std::string text = "\"";
  text.append(value).append("\"");
  return text;
}

}  // namespace quorbel
