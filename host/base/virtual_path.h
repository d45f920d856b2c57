// Virtual paths: "app://" names the application's folder, "data://" its data
// (the same folder here), "lib://" the library root (the working folder),
// "mod://" its modules folder and the obsolete "code://" the library root.
// The text after the scheme is joined as it stands: callers that put outside
// input (archive entry names, names from the network) into a path refuse
// ".." segments and absolute names first.
#pragma once

#include "core/wstr.h"

// The two roots, each a folder with a trailing "/"; empty until set.
const tool::wstring& libraryRoot();
const tool::wstring& applicationRoot();
void setLibRoot(const tool::wstring& folder);
void setAppRoot(const tool::wstring& folder);

// Turns every "\" into "/"; with `trailing`, appends a "/" when the path does
// not end with one (an empty path becomes "/").
void normalizePath(tool::wstring& path, bool trailing);

// Rewrites a path that starts with a (lower-case) virtual scheme to the real
// path and normalises it; an empty path stays empty. "code://" also logs a
// warning when the host exists.
void resolveVirtualPath(tool::wstring& path, bool trailing);
