#pragma once
// A fresh folder per test under the system's temporary folder, removed with
// everything in it afterwards, and small file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace services_testing {

class scratch_folder : public ::testing::Test {
 protected:
  scratch_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_services_XXXXXX").string();
    root = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~scratch_folder() override {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }

  std::string path(const std::string& name) const { return root + "/" + name; }

  static void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }
  // Names in the folder, to check that nothing was left behind.
  size_t entries() const {
    return size_t(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()));
  }

  std::string root;
};

// Bytes as lower-case hexadecimal.
template <class Bytes>
std::string hex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += digits[uint8_t(b) >> 4];
    s += digits[uint8_t(b) & 15];
  }
  return s;
}

// n bytes that do not repeat in any short period.
inline std::string pattern_bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return s;
}

}  // namespace services_testing
