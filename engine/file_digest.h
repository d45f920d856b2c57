// The digest that the list of expected digests of compiled files holds: the
// base64 text of the SHA-1 of the file's bytes.
#pragma once

#include <string>
#include <string_view>

namespace nlv {

std::string file_digest_text(std::string_view bytes);

}  // namespace nlv
