/*
 * Turns the command line into a MonitorOptions and lays its levels over those of the settings
 * file. The arguments are first scanned for a word that asks for a check, help or version; without
 * one they belong to the plain run and no option is read. Otherwise each non-empty argument is
 * looked up in one table, paired with its value and stored by Apply. Reading stops at the first
 * refusal, whose text is left in the error field, so a caller tests that field before it uses the
 * rest.
 */
#include "app/monitor_options.h"

#include <string_view>

#include "settings/alert_limit.h"

namespace quorbel {
namespace {

constexpr int kMaxTimeoutSeconds = 3600;

// Decides whether the argument after an option belongs to it.
enum class Takes { kNothing, kValue };

struct OptionName {
  char short_name;  // 0: none
  const char* long_name;
  Takes takes;
};

// Long names stand without their dashes. Apply chooses by long name, so a new row needs a branch
// there too, or the option is accepted and changes nothing.
constexpr OptionName kOptions[] = {
    {0, "check", Takes::kNothing},         {0, "json", Takes::kNothing},
    {'h', "help", Takes::kNothing},        {'V', "version", Takes::kNothing},
    {'w', "warning", Takes::kValue},       {'c', "critical", Takes::kValue},
    {'p', "path", Takes::kValue},          {0, "include-type", Takes::kValue},
    {0, "exclude-type", Takes::kValue},    {0, "exclude-path", Takes::kValue},
    {'t', "timeout", Takes::kValue},       {0, "inodes-warning", Takes::kValue},
    {0, "inodes-critical", Takes::kValue},
};

// Only the whole name matches: "--warn" does not find "warning".
const OptionName* FindLong(std::string_view name) {
  for (const OptionName& option : kOptions) {
    if (name == option.long_name) return &option;
  }
  return nullptr;
}

const OptionName* FindShort(char name) {
  for (const OptionName& option : kOptions) {
    // The test for 0 keeps rows without a short letter from matching a null character.
    if (option.short_name != 0 && option.short_name == name) return &option;
  }
  return nullptr;
}

// Compares whole words, so "--json=x" does not count as asking for a check.
bool IsMonitorWord(std::string_view arg) {
  return arg == "--check" || arg == "--json" || arg == "--help" || arg == "--version" ||
         arg == "-h" || arg == "-V";
}

// "90%" is a share; a number with one of the report's units a floor.
bool ReadLevel(std::string_view text, LevelOption& level, std::string_view name,
               std::string& error) {
  // The last character alone decides which form is read, so "90" goes to the free floor parser.
  const bool share = !text.empty() && text.back() == '%';
  if (share) {
    const auto value = ParseUsedPercent(text);
    // Zero is refused because LevelOption::Limit uses 0 for the half that was not given.
    if (!value || *value == 0) {
      error = std::string(name) + ": '" + std::string(text) + "' is not a share from 1% to 100%";
      return false;
    }
    // A share and a floor fill separate fields: "-w 90% -w 10G" sets both, while "-w 90% -w 80%"
    // is refused.
    if (level.used_percent) {
      error = std::string(name) + " given twice as a share";
      return false;
    }
    level.used_percent = *value;
    return true;
  }
  const auto value = ParseFreeBelow(text);
  if (!value || *value == 0) {
    error = std::string(name) + ": '" + std::string(text) +
            "' is neither a share such as 90% nor a free floor such as 10G";
    return false;
  }
  if (level.free_below) {
    error = std::string(name) + " given twice as a free floor";
    return false;
  }
  level.free_below = *value;
  return true;
}

// An inode level: a share of the inode table, with or without its "%".
bool ReadInodeLevel(std::string_view text, std::int32_t& percent, std::string_view name,
                    std::string& error) {
  std::string share(text);
  // "90" and "90%" both reach the parser as "90%".
  if (share.empty() || share.back() != '%') share += '%';
  const auto value = ParseUsedPercent(share);
  if (!value || *value == 0) {
    error = std::string(name) + ": '" + std::string(text) + "' is not a share from 1% to 100%";
    return false;
  }
  // Unlike a level above, a repeated option is not refused: the last one wins.
  percent = *value;
  return true;
}

// Takes digits only, so a sign, a space or a unit is refused; seconds keeps its old value on
// failure.
bool ReadTimeout(std::string_view text, int& seconds, std::string& error) {
  int value = 0;
  bool digits = !text.empty();
  for (const char c : text) {
    // Testing value before it grows keeps it within 3600 * 10 + 9 = 36009, so a long row of digits
    // cannot overflow the int. "36000" passes this test at its last digit and is refused after the
    // loop.
    if (c < '0' || c > '9' || value > kMaxTimeoutSeconds) {
      digits = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (!digits || value < 1 || value > kMaxTimeoutSeconds) {
    error = "--timeout: '" + std::string(text) + "' is not a whole number of seconds from 1 to " +
            std::to_string(kMaxTimeoutSeconds);
    return false;
  }
  seconds = value;
  return true;
}

// Stores one option already found in the table; false means the error has been set.
bool Apply(const OptionName& option, std::string_view value, MonitorOptions& options) {
  const std::string_view name = option.long_name;
  std::string& error = options.error;
  if (name == "check") {
    // Together with --json, in either order, JSON wins.
    if (options.output == MonitorOutput::kNone) options.output = MonitorOutput::kCheck;
  } else if (name == "json") {
    options.output = MonitorOutput::kJson;
  } else if (name == "help") {
    options.help = true;
  } else if (name == "version") {
    options.version = true;
  } else if (name == "warning") {
    return ReadLevel(value, options.warning, "--warning", error);
  } else if (name == "critical") {
    // The branches up to here must precede the test for an empty value: the four flags arrive with
    // none, and the two levels word their own refusal.
    return ReadLevel(value, options.critical, "--critical", error);
  } else if (value.empty()) {
    error = "--" + std::string(name) + " needs a value";
    return false;
  } else if (name == "path") {
    options.paths.emplace_back(value);
  } else if (name == "include-type") {
    options.include_types.emplace_back(value);
  } else if (name == "exclude-type") {
    options.exclude_types.emplace_back(value);
  } else if (name == "exclude-path") {
    options.exclude_paths.emplace_back(value);
  } else if (name == "timeout") {
    return ReadTimeout(value, options.timeout_seconds, error);
  } else if (name == "inodes-warning") {
    return ReadInodeLevel(value, options.inodes_warning, "--inodes-warning", error);
  } else if (name == "inodes-critical") {
    return ReadInodeLevel(value, options.inodes_critical, "--inodes-critical", error);
  }
  return true;
}

// Reads every argument as an option; false, with the error set, at the
// first that is not one.
bool ReadOptions(const std::vector<std::string>& arguments, MonitorOptions& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An empty argument is skipped only where an option is expected; as the value of one it still
    // reaches Apply.
    if (arg.empty()) continue;
    const OptionName* option = nullptr;
    std::string value;
    bool inline_value = false;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // For "--path=/srv" the sign is at 6, so four characters from 2 give "path". Only the first
      // "=" splits, so a value may hold more of them.
      option = FindLong(std::string_view(arg).substr(
          2, equals == std::string::npos ? std::string::npos : equals - 2));
      if (option != nullptr && equals != std::string::npos) {
        value = arg.substr(equals + 1);
        inline_value = true;
      }
    } else if (arg.size() >= 2 && arg[0] == '-') {
      option = FindShort(arg[1]);
      // "-w90%" carries its value in the same word. Short flags cannot be joined: "-hV" reads as
      // -h with the value "V" and is refused below.
      if (option != nullptr && arg.size() > 2) {
        value = arg.substr(2);
        inline_value = true;
      }
    }
    if (option == nullptr) {
      options.error = "unknown option '" + arg + "'";
      return false;
    }
    if (option->takes == Takes::kNothing && inline_value) {
      options.error = "--" + std::string(option->long_name) + " takes no value";
      return false;
    }
    if (option->takes == Takes::kValue && !inline_value) {
      if (i + 1 >= arguments.size()) {
        options.error = "--" + std::string(option->long_name) + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, a leading dash included, and the loop
      // does not read it again as an option.
      value = arguments[++i];
    }
    if (!Apply(*option, value, options)) return false;
  }
  return true;
}

}  // namespace

const char* MonitorUsage() {
  return "usage: quorbel --check|--json [-w LEVEL] [-c LEVEL] [-p MOUNT_POINT]... "
         "[--include-type TYPE]... [--exclude-type TYPE]... [--exclude-path GLOB]... "
         "[-t SECONDS] [--inodes-warning N] [--inodes-critical N] | --help | --version";
}

std::string MonitorHelp(std::string_view selection) {
  std::string text = MonitorUsage();
  text +=
      "\n\n"
      "Without arguments: the window. With any other argument: one unattended run\n"
      "that writes QUORBEL.LOG and exits.\n"
      "\n"
      "  --check              print a monitoring plugin's status line; exit 0 to 3\n"
      "  --json               print the JSON report instead\n"
      "  -w, --warning LEVEL  the warning level: a used share (90%) or a free\n"
      "                       floor (10G, units k M G T of 1000); once as each\n"
      "  -c, --critical LEVEL the critical level, in the same forms\n";
  // Must end with a line end, or the -h line would run on from its last line.
  text += selection;
  text +=
      "  -h, --help           this text\n"
      "  -V, --version        the program's version\n"
      "\n"
      "A check reads QUORBEL.INI when there is one and writes no file.\n";
  return text;
}

MonitorOptions ParseMonitorArguments(const std::vector<std::string>& arguments) {
  MonitorOptions options;
  bool monitoring = false;
  // Looks through all arguments before any is read, so "-w 90% --check" means the same as "--check
  // -w 90%".
  for (const std::string& arg : arguments) monitoring = monitoring || IsMonitorWord(arg);
  if (!monitoring) {
    // The plain run takes any word; only what looks like a misspelt option
    // of ours is refused, rather than run without the output it asked for.
    for (const std::string& arg : arguments) {
      // No lookup in kOptions is made here: two leading dashes are enough to refuse a word, while
      // "-x" or "x" passes.
      if (arg.starts_with("--")) {
        options.error = "unknown option '" + arg + "'";
        return options;
      }
    }
    return options;
  }
  // The result can be dropped because a refusal is in options.error; what was read before it stays
  // set.
  ReadOptions(arguments, options);
  return options;
}

MonitorOptions ParseMonitorOptions(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
  }
  return ParseMonitorArguments(arguments);
}

DriveLimits WithCommandLine(const DriveLimits& from_file, const MonitorOptions& options) {
  DriveLimits limits = from_file;
  // Each level is replaced on its own: "-w 90%" leaves the file's critical level and both inode
  // levels standing.
  if (options.warning.given()) limits.warning = options.warning.Limit();
  if (options.critical.given()) limits.critical = options.critical.Limit();
  if (options.inodes_warning > 0) limits.inodes.warning_percent = options.inodes_warning;
  if (options.inodes_critical > 0) limits.inodes.critical_percent = options.inodes_critical;
  return limits;
}

}  // namespace quorbel
