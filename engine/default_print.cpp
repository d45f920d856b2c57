// What a value prints as when its record has no print hook of its own.
#include "engine/dispatch.h"
#include "engine/stream.h"

namespace nlv {

bool default_print(VM&, value v, stream& out, uint8_t) {
  return out.put_str("[object ") && out.put_str(value_type_name(v)) && out.put(']');
}

}  // namespace nlv
