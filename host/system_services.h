#pragma once
// The native half of the script class System: what the device answers about
// files, folders, special folders, programs and the emulated device. It
// knows no script values; host/system_binding.cpp reads the arguments and
// makes the results.
#include <vector>

#include "core/folder_item.h"
#include "core/wstr.h"

// Every entry matching the (virtual) pattern, folders first, each kind in
// code-unit order of the names; backslashes in names become slashes.
std::vector<nlv::folder_item> scanFiles(const tool::wstring& pattern);

// The kind code of a special folder's name ("SYSTEM" ... "COMMON_DOCUMENTS"),
// or -1.
int specialFolderCode(const char* name);
// The folder with one trailing "/"; a kind without a folder gives "/".
tool::wstring systemPath(int code);

// File operations on virtual paths; folders are resolved as folders.
bool systemIsFile(const tool::wstring& path);
bool systemIsDir(const tool::wstring& path);
bool systemDeleteFile(const tool::wstring& path);
bool systemDeleteDir(const tool::wstring& path);
bool systemCopyFile(const tool::wstring& from, const tool::wstring& to, bool overwrite);
int systemFileSize(const tool::wstring& path);
bool systemCreateDir(const tool::wstring& path);

// The working folder of the host, or the program's folder without a host.
tool::wstring systemHome();

// Keyboard kinds of requestKeyboard, by name; -1 for any other name.
int keyboardTypeCode(const char* name);

// The emulator's "skin" and "theme" names; false for any other setting.
bool emulatorSetting(const tool::wstring& name, tool::wstring& value);
