// The program quorvin: runs an application from its manifest, or compiles a
// script file (see host/program.h).
#include "host/program.h"

int main(int argc, char** argv) { return runProgram(argc, argv); }
