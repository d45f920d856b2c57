// Fuzzes the walk of untrusted bytecode: any bytes either walk cleanly, and
// then every start decodes inside the code and the fuse pass keeps every
// size, or are refused; never a read outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fuse.h"
#include "engine/instruction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<uint8_t> code(data, data + size);
  int32_t length = int32_t(code.size());
  std::vector<int32_t> starts;
  if (!nlv::walk_code(code.data(), length, &starts)) return 0;
  nlv::fuse_bytecode(code.data(), length);
  int32_t pos = 0;
  for (int32_t start : starts) {
    if (start != pos) __builtin_trap();
    int32_t n = nlv::instruction_size(code.data(), length, start, nlv::original_opcode(code[size_t(start)]));
    if (n <= 0) __builtin_trap();
    pos += n;
  }
  if (pos != length) __builtin_trap();
  return 0;
}
