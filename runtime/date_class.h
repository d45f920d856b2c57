#pragma once
// The Date class: native objects whose 8 bytes of instance data are one
// point in time, signed 100-ns ticks since 1601-01-01 00:00:00 UTC. Scripts
// see time numbers (milliseconds since 1970 as a Float); local fields use
// the zone's fixed offset of tool::date_time, toLocaleString its offset now.
// Every Date holds ticks within +-max_date_ticks, so local arithmetic and
// the conversions to time numbers never overflow.
#include <cstdint>

#include "engine/value.h"

namespace nlv {

class stream;

// About +-30,000 years around 1601; a day's offset either way still fits.
constexpr int64_t max_date_ticks = 9'000'000'000'000'000'000;
// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr int64_t date_epoch_ms = 11'644'473'600'000;

// Defines the native class "Date" and keeps its record in the VM.
void register_date_class(VM& vm);

bool is_date(VM& vm, value v);
// A new Date holding the ticks (may collect).
value make_date(VM& vm, int64_t ticks);
// The Date's ticks; the caller has made sure the value is a Date.
int64_t* date_ticks(VM& vm, value date);
// The Date's ISO 8601 text in UTC without a "Z"; what the stream's writes
// answered.
bool print_date_iso(VM& vm, value date, stream& out);

// The current UTC time, one tick past the last answer when the clock has
// not moved beyond it, so answers strictly increase across threads and VMs.
int64_t strictly_increasing_now();

// The ticks of a time number; false for a value that is not finite or
// lies outside the Dates' range.
bool ticks_of_time_number(double ms, int64_t& ticks);

// A mail-header date: the fields and the zone's offset in minutes.
struct rfc_date {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int zone_minutes = 0;
};
// Reads a mail-style date ("Thu, 01 Jan 1970 00:00:00 GMT") from text that
// ends at a zero unit; comments in parentheses are passed over.
bool parse_rfc_date(const char16_t* text, rfc_date& out);
// A mail-style date, else an ISO 8601 date (local time without a zone):
// the UTC ticks. False when neither reader takes the text.
bool parse_date_text(const char16_t* text, int32_t length, int64_t& ticks);

}  // namespace nlv
