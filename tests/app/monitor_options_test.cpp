// The monitoring check's options as engines write them, and what is refused.
#include "app/monitor_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbel {
namespace {

TEST(MonitorOptions, ReadsEveryOptionInItsForms) {
  // Values come as a word of their own, after an equals sign, or joined to the short letter as in
  // -c95%. Each level is given twice on purpose, once as a share and once as a free floor.
  const MonitorOptions options = ParseMonitorArguments({"--check",
                                                        "-w",
                                                        "90%",
                                                        "--warning=10G",
                                                        "-c95%",
                                                        "--critical",
                                                        "1.5G",
                                                        "-p",
                                                        "/srv",
                                                        "--path=/mnt/data/",
                                                        "--include-type",
                                                        "squashfs",
                                                        "--exclude-type=nfs4",
                                                        "--exclude-path",
                                                        "/media/*",
                                                        "-t",
                                                        "3",
                                                        "--inodes-warning",
                                                        "90",
                                                        "--inodes-critical=95%"});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.output, MonitorOutput::kCheck);
  EXPECT_EQ(options.warning.used_percent, 90);
  // G is decimal, so 10G is ten thousand million bytes, and fractions are allowed: 1.5G below
  // gives 1,500,000,000.
  EXPECT_EQ(options.warning.free_below, 10'000'000'000ULL);
  EXPECT_EQ(options.critical.used_percent, 95);
  EXPECT_EQ(options.critical.free_below, 1'500'000'000ULL);
  // Paths are kept as written, trailing slash included, and in their order; evening them out is
  // not the parser's work.
  EXPECT_EQ(options.paths, (std::vector<std::string>{"/srv", "/mnt/data/"}));
  EXPECT_EQ(options.include_types, std::vector<std::string>{"squashfs"});
  EXPECT_EQ(options.exclude_types, std::vector<std::string>{"nfs4"});
  EXPECT_EQ(options.exclude_paths, std::vector<std::string>{"/media/*"});
  EXPECT_EQ(options.timeout_seconds, 3);
  // An inode level can be nothing but a share, so the percent sign may be left out here, which -w
  // does not allow.
  EXPECT_EQ(options.inodes_warning, 90);
  EXPECT_EQ(options.inodes_critical, 95);
}

TEST(MonitorOptions, DefaultsAndOutputs) {
  const MonitorOptions json = ParseMonitorArguments({"--check", "--json"});
  EXPECT_EQ(json.output, MonitorOutput::kJson);
  EXPECT_EQ(json.timeout_seconds, kDefaultCheckTimeoutSeconds);
  EXPECT_FALSE(json.warning.given());
  EXPECT_TRUE(ParseMonitorArguments({"--help"}).help);
  EXPECT_TRUE(ParseMonitorArguments({"--check", "--version"}).version);
  // The plain run takes any word as before.
  const MonitorOptions plain = ParseMonitorArguments({"x", "-q", "/auto"});
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(plain.output, MonitorOutput::kNone);
}

TEST(MonitorOptions, RefusesWhatItDoesNotKnow) {
  // The first two cases have no output option and still fail, so a mistyped --check cannot turn
  // into a plain run. Once --check is there, even a bare x is refused. Options are case-sensitive,
  // and messages use the long name although the short one was typed. Shares run from 1 to 100
  // inclusive; zero is kept out because in the limits it means that no level is set.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--chek"}, "unknown option '--chek'"},
      {{"x", "--jsno"}, "unknown option '--jsno'"},
      {{"--check", "x"}, "unknown option 'x'"},
      {{"--check", "-W", "90%"}, "unknown option '-W'"},
      {{"--check", "-w"}, "--warning needs a value"},
      {{"--check", "-w", "90%", "-w", "80%"}, "--warning given twice as a share"},
      {{"--check", "-c", "1G", "--critical=2G"}, "--critical given twice as a free floor"},
      {{"--check", "-w", "101%"}, "--warning: '101%' is not a share from 1% to 100%"},
      {{"--check", "-w", "0%"}, "--warning: '0%' is not a share from 1% to 100%"},
      {{"--check", "-w", "90"},
       "--warning: '90' is neither a share such as 90% nor a free floor such as 10G"},
      {{"--check", "-t", "0"}, "--timeout: '0' is not a whole number of seconds from 1 to 3600"},
      {{"--check", "-t", "2.5"},
       "--timeout: '2.5' is not a whole number of seconds from 1 to 3600"},
      {{"--check", "--json=1"}, "--json takes no value"},
      {{"--check", "-p", ""}, "--path needs a value"},
      {{"--check", "--inodes-warning"}, "--inodes-warning needs a value"},
      {{"--check", "--inodes-critical", "101"},
       "--inodes-critical: '101' is not a share from 1% to 100%"},
      {{"--check", "--inodes-warning", "0%"},
       "--inodes-warning: '0%' is not a share from 1% to 100%"},
  };
  for (const auto& c : cases) {
    // The last argument marks the case, so a case needs at least one: back() on an empty list is
    // undefined.
    EXPECT_EQ(ParseMonitorArguments(c.arguments).error, c.error) << c.arguments.back();
  }
}

TEST(MonitorOptions, ALevelOnTheCommandLineReplacesTheFilesWhole) {
  // Warning comes first, then critical, then the inode levels. Within a level the share precedes
  // the free floor, and zero means not set.
  const DriveLimits file{{80, 5'000'000'000}, {95, 0}, {}};
  const MonitorOptions share = ParseMonitorArguments({"--check", "-w", "90%"});
  // The file's floor of 5 GB goes although only a share was given. Kept, it would have to hold
  // together with the 90%, and a large drive over 90% would not warn.
  EXPECT_EQ(WithCommandLine(file, share), (DriveLimits{{90, 0}, {95, 0}, {}}));
  const MonitorOptions both = ParseMonitorArguments({"--check", "-c", "2G", "-c", "97%"});
  // Critical takes both new values; the warning level was not mentioned and stays the file's.
  EXPECT_EQ(WithCommandLine(file, both),
            (DriveLimits{{80, 5'000'000'000}, {97, 2'000'000'000}, {}}));
  // Without a level on the command line the file's limits come back unchanged.
  EXPECT_EQ(WithCommandLine(file, ParseMonitorArguments({"--check"})), file);
  // The inode levels one by one, the file's other one kept.
  DriveLimits with_inodes = file;
  with_inodes.inodes = {80, 90};
  DriveLimits inode_warning = with_inodes;
  inode_warning.inodes.warning_percent = 70;
  EXPECT_EQ(
      WithCommandLine(with_inodes, ParseMonitorArguments({"--check", "--inodes-warning", "70"})),
      inode_warning);
}

}  // namespace
}  // namespace quorbel
