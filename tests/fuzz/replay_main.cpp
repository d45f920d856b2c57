// A main for a harness outside libFuzzer, for the allocation-failure sweep
// (tools/alloc_sweep.sh): each input file is run with its 1st, 2nd, 3rd, ...
// counted allocation failing (core/alloc_fail.h), one run per count in this
// process, until a run ends without reaching the failure.
//
//   NAME_replay [--from N] FILE...
//
// Before each run it prints "run N" (flushed), so that a driver that sees the
// process crash or hang knows the count to report and to go on after; a run
// that lets out an exception other than std::bad_alloc or the engine's
// out-of-memory errors is reported as "FINDING N: ...". The last line, "swept N", gives the count of failing
// runs. The process is kept across runs on purpose: a reader must leave its
// caches usable after a failure inside them.
#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/alloc_fail.h"
#include "engine/error.h"
#include "engine/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long long from = 1;
  int findings = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--from" && i + 1 < argc) {
      from = std::atoll(argv[++i]);
      continue;
    }
    std::ifstream in(arg, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", arg.c_str());
      return 2;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    long long n = from;
    for (;; ++n) {
      std::printf("run %lld\n", n);
      std::fflush(stdout);
      tool::arm_allocation_failure_at(n);
      try {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      } catch (const std::bad_alloc&) {
        // What a native's entry turns into the out-of-memory error.
      } catch (const nlv::not_enough_memory_error&) {
        // The shared VM's making, out of memory.
      } catch (const nlv::error_event& e) {
        if (e.code != nlv::error_no_memory) {
          std::printf("FINDING %lld: script error %d\n", n, e.code);
          ++findings;
        }
      } catch (const std::exception& e) {
        std::printf("FINDING %lld: exception %s\n", n, e.what());
        ++findings;
      } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        std::printf("FINDING %lld: exception %s\n", n, type ? type->name() : "?");
        ++findings;
      }
      bool reached = tool::allocation_failed();
      tool::disarm_allocation_failure();
      if (!reached) break;
    }
    // Flushed: a sanitizer that reports a leak as the process ends exits without flushing.
    std::printf("swept %lld\n", n - 1);
    std::fflush(stdout);
    from = 1;
  }
  return findings ? 1 : 0;
}
