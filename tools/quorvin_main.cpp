// The program quorvin: installs every module, then runs an application from
// its manifest, or compiles a script file (see host/program.h).
#include "host/program.h"
#include "tools/installed_modules.h"

int main(int argc, char** argv) {
#define QV_INSTALL(installer) installer();
  QV_INSTALLED_MODULES(QV_INSTALL, QV_INSTALL)
#undef QV_INSTALL
  return runProgram(argc, argv);
}
