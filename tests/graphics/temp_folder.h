#pragma once
// A new empty folder under /tmp for one test; removed with every file in it
// when the test ends.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class temp_folder {
 public:
  temp_folder() {
    char tmpl[] = "/tmp/qv_gfx_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~temp_folder() {
    for (const std::string& f : entries()) unlink(path(f).c_str());
    rmdir(dir_.c_str());
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string dir_;
};
