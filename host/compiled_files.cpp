// The host's compiled files, over the engine's writer and loader.
#include "host/compiled_files.h"

#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/stream_memory.h"
#include "engine/vm.h"
#include "host/script_errors.h"

// Clears the caller's string first, so a reused one carries nothing over.
bool compiledFileBytes(nlv::VM& vm, nlv::value module, std::string& bytes) {
  bytes.clear();
  nlv::memory_o_stream out(bytes);
  return nlv::write_compiled_stream(vm, module, out);
}

quorvin::LoadResult loadCompiledFile(nlv::VM& vm, const tool::wstring& path) {
  using quorvin::LoadResult;
  nlv::value fn;
  // Reading and running have separate try blocks because the answers differ: after an error here
  // none of the file's code has run, while an error in the call below may follow statements that
  // already took effect.
  try {
    if (!nlv::read_compiled_file(vm.global_scope(), path, &fn)) return LoadResult::not_loaded;
  } catch (const nlv::error_event&) {
    reportScriptError(vm);
    return LoadResult::not_loaded;
  }
  try {
    vm.call_with_argv(nlv::null_value, fn, 0, nullptr);
  } catch (const nlv::error_event&) {
    reportScriptError(vm);
    return LoadResult::ended_by_error;
  }
  return LoadResult::loaded;
}
