#pragma once
// The runtime library's installer: puts the built-in classes' and global
// functions' routines in the VM's set-up table (engine/builtin_classes.h),
// one per step of the class registry (engine/builtin_registry.h), and
// installs the compiler, so every VM made afterwards has the full runtime.
// A program calls it before it makes its first VM (the program and the
// development runner through tools/installed_modules.h, test programs in
// their main); calling it again changes nothing. Not synchronised: call it
// at start-up.
namespace nlv {

void install_runtime_library();

}  // namespace nlv
