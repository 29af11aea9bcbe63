// Finding and opening the window module: only at the program's own places,
// and a failure told as what is missing and where to get it.
#include "app/linux/window_module_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/program_path.h"
#include "support/scratch_dir.h"

namespace quorbel {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// The directory is joined as plain text, so it has to end in a slash, and the .. stays in the path
// unresolved.
TEST(WindowModulePaths, BesideTheProgramThenInstalledLayoutAndNothingRelative) {
  EXPECT_EQ(WindowModulePaths("/opt/q/bin/"),
            (std::vector<std::string>{"/opt/q/bin/quorbel-window.so",
                                      "/opt/q/bin/../lib/quorbel/quorbel-window.so"}));
  // No directory of its own (no /proc): no place at all, never the
  // working directory or a search path.
  EXPECT_TRUE(WindowModulePaths("").empty());
  // A relative directory would depend on where the program was started, so it gives no place
  // either.
  EXPECT_TRUE(WindowModulePaths("bin/").empty());
}

TEST(ProgramDirectory, IsTheAbsoluteDirectoryOfThisProcess) {
  const std::string directory = ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  // With a file name added, parent_path removes just that name and leaves the directory without
  // its final slash, the same form the link's parent has.
  EXPECT_EQ(std::filesystem::path(directory + "x").parent_path(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST(DescribeOpenFailure, NamesTheMissingLibraryAndItsPackage) {
  // The messages have the dynamic loader's own wording, which the description is parsed from. A Qt
  // library is cut down to its file name even when the loader gives a full path. Another missing
  // library is still led back to the Qt package, while an undefined symbol is no missing package
  // and the loader's words are passed on.
  const struct {
    const char* loader_message;
    std::vector<const char*> expected_parts;
  } cases[] = {
      {"libQt6Widgets.so.6: cannot open shared object file: No such file or directory",
       {"Qt 6 is not installed", "libQt6Widgets.so.6", "libqt6widgets6"}},
      {"libQt6Core.so.6: cannot open shared object file: No such file or directory",
       {"Qt 6 is not installed", "libQt6Core.so.6", "libqt6widgets6"}},
      {"/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6: cannot open shared object file: "
       "No such file or directory",
       {"Qt 6 is not installed", "(libQt6Gui.so.6 is missing", "libqt6widgets6"}},
      {"libxkbcommon.so.0: cannot open shared object file: No such file or directory",
       {"libxkbcommon.so.0", "missing", "libqt6widgets6"}},
      {"/opt/q/quorbel-window.so: undefined symbol: _ZN7QWidget4showEv, version Qt_6",
       {"cannot be opened", "undefined symbol: _ZN7QWidget4showEv"}},
  };
  for (const auto& c : cases) {
    const std::string text = DescribeOpenFailure(c.loader_message);
    for (const char* part : c.expected_parts) {
      EXPECT_NE(text.find(part), std::string::npos) << text << "\nlacks: " << part;
    }
    // The text has to fit on a single line whatever the loader said.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

TEST(LoadWindowModule, MissingEverywhereSaysWhatAndWhichPackage) {
  ScratchDir dir;
  // The scratch directory is empty, so both places are tried and fail. The slash is added because
  // the paths are joined as text.
  const WindowModuleLoad load = LoadWindowModule(WindowModulePaths(dir.path().string() + "/"));
  EXPECT_FALSE(load.module);
  EXPECT_NE(load.problem.find("quorbel-window.so is missing"), std::string::npos) << load.problem;
  EXPECT_NE(load.problem.find("Debian package quorbel"), std::string::npos) << load.problem;
}

TEST(LoadWindowModule, TheFirstFileThatExistsIsTheOneReported) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "lib/quorbel");
  std::filesystem::create_directories(dir.path() / "bin");
  // Not a shared object: the loader refuses it, and the installed copy
  // further on is not tried in its place.
  WriteBytes(dir.File("bin/quorbel-window.so"), "not an ELF file");
  // This copy would open and be refused for its entry point, with a different message. Getting
  // "cannot be opened" with the path in bin therefore shows that the search ended at the first
  // file.
  std::filesystem::copy_file(QUORBEL_STALE_MODULE, dir.File("lib/quorbel/quorbel-window.so"));
  const WindowModuleLoad load = LoadWindowModule(WindowModulePaths(dir.File("bin") + "/"));
  EXPECT_FALSE(load.module);
  EXPECT_NE(load.problem.find("cannot be opened"), std::string::npos) << load.problem;
  EXPECT_NE(load.problem.find(dir.File("bin/quorbel-window.so")), std::string::npos)
      << load.problem;
}

TEST(LoadWindowModule, AModuleWithoutThisVersionsEntryIsRefused) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "lib/quorbel");
  // Stays empty but must exist: the second place is bin/../lib/quorbel, and Linux has to find bin
  // before it can go up from it.
  std::filesystem::create_directories(dir.path() / "bin");
  std::filesystem::copy_file(QUORBEL_STALE_MODULE, dir.File("lib/quorbel/quorbel-window.so"));
  const WindowModuleLoad load = LoadWindowModule(WindowModulePaths(dir.File("bin") + "/"));
  EXPECT_FALSE(load.module);
  EXPECT_NE(load.problem.find("not this version's window module"), std::string::npos)
      << load.problem;
  // Naming the symbol looked for tells a module of the wrong version from a damaged file.
  EXPECT_NE(load.problem.find(kWindowRunSymbol), std::string::npos) << load.problem;
}

TEST(LoadWindowModule, TheBuiltModuleOpensFromTheInstalledLayout) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "lib/quorbel");
  std::filesystem::create_directories(dir.path() / "bin");
  // Opening the real module also loads the libraries it is linked with, so if one is missing on
  // the machine running the test, the problem text below says which.
  std::filesystem::copy_file(QUORBEL_WINDOW_MODULE, dir.File("lib/quorbel/quorbel-window.so"));
  WindowModuleLoad load = LoadWindowModule(WindowModulePaths(dir.File("bin") + "/"));
  EXPECT_TRUE(load.module) << load.problem;
  EXPECT_TRUE(load.problem.empty()) << load.problem;
}

}  // namespace
}  // namespace quorbel
