// The message formats of script errors, looked up by code.
#include "engine/error.h"

namespace nlv {

const char* error_message_format(int code) {
  switch (code) {
#define QV_ERROR_FORMAT_CASE(name, code, format) \
  case code:                                     \
    return format;
    QV_SCRIPT_ERRORS(QV_ERROR_FORMAT_CASE)
#undef QV_ERROR_FORMAT_CASE
  }
  return "Unknown error";
}

}  // namespace nlv
