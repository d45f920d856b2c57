#pragma once
// The natives of the Stream class, one file per group: opening
// (stream_open.cpp), writing text (stream_print.cpp) and reading and moving
// characters and bytes (stream_read.cpp). stream_class.cpp puts them in the
// class's table.
#include "engine/value.h"

namespace nlv {

class stream;

namespace stream_natives {

// The stream of the running native's `this` after checking that `this` is a
// Stream (error 6 otherwise); null for a closed Stream.
stream* receiver_stream(VM& vm);

value open_file(VM& vm);
value open_socket(VM& vm);
value open_string(VM& vm);

value print(VM& vm);
value println(VM& vm);
value write_text(VM& vm);
value write_text_line(VM& vm);
value printf(VM& vm);
value scanf(VM& vm);

value getc(VM& vm);
value putc(VM& vm);
value readln(VM& vm);
value read(VM& vm);
value write(VM& vm);

}  // namespace stream_natives

}  // namespace nlv
