// The settings file a monitoring check reads, found without writing
// anything: a check may run where nothing can be written (a read-only home,
// a home that does not exist, a program directory owned by root).
#pragma once

#include <string>

namespace quorbel {

// QUORBEL.INI beside the program when there is one there, else the one in
// the user's configuration directory when there is one; empty when there is
// neither. Makes no directory and no file.
std::string SettingsFileToRead();

}  // namespace quorbel
