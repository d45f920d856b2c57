#pragma once
// Settings files in the INI form: "[section]" lines, "key=value" lines and
// ";" comments. Section and key names match without regard to ASCII case,
// blanks around names and values are dropped, and a value in matching double
// quotes loses them. Lines that fit none of these forms are kept as they
// stand and otherwise ignored, so a damaged file still gives every readable
// value and is written back without losing anything.
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  // Files above this size are not settings files; they read as missing.
  static constexpr size_t max_file_bytes = 1 << 20;

  // Replaces the content with the file's; false (and empty) when the file is
  // missing, unreadable, not a plain file or too large.
  bool load(const std::string& path);
  void parse(std::string_view text);

  // The value, or the fallback when the section or key is missing. The first
  // of several equal sections or keys counts.
  std::string get(std::string_view section, std::string_view key, std::string_view fallback) const;
  // A missing key gives the fallback; a present one its leading decimal
  // number (an optional sign, then digits; 0 when there are none), clamped to
  // the range of int.
  int getInt(std::string_view section, std::string_view key, int fallback) const;
  bool has(std::string_view section, std::string_view key) const;

  // Sets a key, adding the section at the end when it is new. Names with
  // "=", "[", "]" or line breaks, and values with line breaks, cannot be
  // written back and are refused.
  bool set(std::string_view section, std::string_view key, std::string_view value);

  std::string text() const;
  // Writes the whole file through a temporary file renamed on success.
  bool save(const std::string& path) const;

 private:
  struct located {
    int section = -1;  // line index of the section header, -1 when absent
    int end = 0;       // the line after the section's last line
    int key = -1;      // line index of the key, -1 when absent
  };
  located find(std::string_view section, std::string_view key) const;

  std::vector<std::string> lines_;
};
