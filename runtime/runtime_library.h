// The script runtime library: the built-in classes written above the
// compiler. A program that runs scripts installs the library once at
// start-up, before it makes its first VM; each class then fills its set-up
// step of every new VM.
#pragma once

namespace nlv {

void install_runtime_library();

}  // namespace nlv
