// A private directory for one test, removed with everything in it at the end
// (permissions restored first, as some tests take them away). The same on
// every platform the tests run on.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quorbel::testing {

class ScratchDir {
 public:
  // A new directory under the system's temporary directory, with leaf
  // appended to its unique name when given (a name with characters a test
  // needs in the path).
  explicit ScratchDir(const std::filesystem::path& leaf = {}) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / ("quorbel-test-" + std::to_string(random()));
      candidate += leaf.native();
      std::error_code error;
      // False when the name is taken: another try with another name.
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = std::move(candidate);
        // Reachable for a test's unprivileged child too.
        std::filesystem::permissions(path_, std::filesystem::perms::all, error);
        return;
      }
    }
    throw std::runtime_error("no scratch directory could be made in " + base.string());
  }
  ~ScratchDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quorbel::testing
