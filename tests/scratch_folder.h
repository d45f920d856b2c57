#pragma once
// A temporary folder for tests that touch files: made fresh under /tmp and
// removed with everything in it at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

// A fresh folder under /tmp, removed with everything in it at the end.
class scratch_folder {
 public:
  scratch_folder() {
    char name[] = "/tmp/qv-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~scratch_folder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  // The folder with a trailing "/".
  std::string slash() const { return path_ + "/"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
    FILE* f = std::fopen(file(name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string read(const std::string& name) const {
    std::string out;
    FILE* f = std::fopen(file(name).c_str(), "rb");
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace qvtest
