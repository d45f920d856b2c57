// The Date class: constructor, time numbers, texts, the calendar-field
// properties and the clock and zone queries.
#include "runtime/date_class.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "core/date_locale.h"
#include "core/date_time.h"
#include "core/printf.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/native_args.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "host/base/tick_count.h"
#include "runtime/rt_args.h"

namespace nlv {

namespace {

using tool::date_time;

// A tick is 100 nanoseconds, so 10,000 make a millisecond. Dates store ticks, while scripts see
// milliseconds counted from date_epoch_ms.
constexpr int64_t ticks_per_ms = 10'000;

// Read from the VM's slot at each use. The slot is filled by register_date_class, and is_date
// allows for it still being null.
const dispatch* date_record(VM& vm) { return vm.record(vm_record::date); }

// The payload is a bare int64 of UTC ticks, copied out bytewise so that nothing depends on its
// alignment. The value must already be known to be a Date, as nothing is checked here.
int64_t read_ticks(value date) {
  int64_t t;
  std::memcpy(&t, cobject_data(object_at<cobject_object>(date)), sizeof t);
  return t;
}

// Stores the ticks unchecked: range tests belong to the callers, before they get here.
void write_ticks(value date, int64_t t) {
  std::memcpy(cobject_data(object_at<cobject_object>(date)), &t, sizeof t);
}

// Both limits are themselves valid dates.
bool in_range(int64_t ticks) { return ticks >= -max_date_ticks && ticks <= max_date_ticks; }

// The epoch is taken off in integers first, which keeps the fraction of a
// millisecond that a division of the whole tick count would round away.
double time_number(int64_t ticks) { return double(ticks - date_epoch_ms * ticks_per_ms) / double(ticks_per_ms); }

value self_date(VM& vm) { return rt::native_args(vm).self_as(date_record(vm)); }

value make_text(VM& vm, const char* utf8) {
  return make_string_from_utf8(vm, utf8, int32_t(std::strlen(utf8)));
}

// ---- constructor and time numbers --------------------------------------

// One argument: a time number, a date text or another Date.
int64_t ticks_of_argument(VM& vm, value v) {
  // Text or a number that gives no date is a bad value; a value of another kind is a wrong type.
  int64_t ticks = 0;
  if (is_float(v)) {
    if (!ticks_of_time_number(float_of(v), ticks)) vm.throw_bad_value(v);
  } else if (is_string(v)) {
    if (!parse_date_text(string_chars(v), string_length(v), ticks)) vm.throw_bad_value(v);
  } else if (is_date(vm, v)) {
    // Copying a Date keeps its full tick count, whereas going through a time number would cut it
    // to whole milliseconds.
    ticks = read_ticks(v);
  } else {
    vm.throw_wrong_type(v);
  }
  return ticks;
}

// Year, month and day, then hour, minute, second and millisecond when
// given, all local time.
int64_t ticks_of_fields(VM& vm, rt::native_args& a) {
  // The year has to be an integer already; it is tested before the other fields are read.
  if (!is_int(a[0])) vm.throw_wrong_type(a[0]);
  a.self_as(date_record(vm));
  int32_t f[7] = {a.integer(0),    a.integer(1, 1), a.integer(2, 1), a.integer(3, 0),
                  a.integer(4, 0), a.integer(5, 0), a.integer(6, 0)};
  date_time t;
  // Only the date is set here, with the month counted from 1. The time parts follow one by one, so
  // that an error can name the very argument that was refused.
  if (!t.set(f[0], f[1], f[2], 0, 0, 0, 0, 0, 0)) vm.throw_bad_value(a[0]);
  using setter = bool (date_time::*)(int);
  // Indexed by argument number less 3: argument 3 is the hour, argument 6 the millisecond. The
  // caller's limit of seven arguments keeps the index inside the table.
  static constexpr setter time_fields[4] = {&date_time::set_hour, &date_time::set_minute,
                                            &date_time::set_second, &date_time::set_millisecond};
  for (int i = 3; i < a.argc(); ++i)
    if (!(t.*time_fields[i - 3])(f[i])) vm.throw_bad_value(a[i]);
  if (!in_range(t.value)) vm.throw_bad_value(a[0]);
  // The fields were local time, but a Date stores UTC.
  t.to_utc();
  return t.value;
}

value date_this(VM& vm) {
  rt::native_args a(vm);
  value self = self_date(vm);
  // None means now, one is converted, and three to seven are calendar fields. Two are refused with
  // the same error as more than seven, since a date by fields needs at least year, month and day.
  int argc = a.argc();
  int64_t ticks;
  if (argc == 0)
    ticks = date_time::now(true).value;
  else if (argc == 1)
    ticks = ticks_of_argument(vm, a[0]);
  else if (argc == 2 || argc > 7)
    vm.throw_too_many_args(a.callee());
  else
    ticks = ticks_of_fields(vm, a);
  // Written last, so an argument that raises an error leaves an existing Date unchanged.
  write_ticks(self, ticks);
  return self;
}

// An optional Boolean is accepted and ignored.
value date_value_of(VM& vm) {
  value self = self_date(vm);
  // Keeps fractions: 15,000 ticks past the epoch answer 1.5.
  return float_value(time_number(read_ticks(self)));
}

// Anything but a String parses as nothing: undefined.
value date_parse(VM& vm) {
  value text = rt::native_args(vm)[0];
  int64_t ticks;
  // The order of the tests matters: the characters are read only from a String, and ticks has a
  // value to use only once the parse has succeeded.
  if (!is_string(text) || !parse_date_text(string_chars(text), string_length(text), ticks))
    return undefined_value;
  // Integer division drops any part of a millisecond, unlike valueOf.
  return float_value(double(ticks / ticks_per_ms - date_epoch_ms));
}

value date_set_time(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(date_record(vm));
  double ms = a.number(0);
  int64_t ticks;
  // Refuses NaN, infinities and numbers out of range before the Date is touched. A fraction is cut
  // off, so 1.9 sets millisecond 1.
  if (!ticks_of_time_number(ms, ticks)) vm.throw_bad_value(a[0]);
  write_ticks(self, ticks);
  return self;
}

// Fields taken modulo 65536, months from 0, as UTC.
value date_utc(VM& vm) {
  rt::native_args a(vm);
  // The receiver is checked but not changed; the answer is a time number, not a Date.
  a.self_as(date_record(vm));
  int32_t f[7] = {a.integer(0),    a.integer(1),    a.integer(2),   a.integer(3, 0),
                  a.integer(4, 0), a.integer(5, 0), a.integer(6, 0)};
  // -1 becomes 65535 and 65537 becomes 1.
  for (int32_t& field : f) field = uint16_t(field);
  date_time t;
  // date_time counts months from 1, hence the added one: month 3 is April here but March in the
  // constructor.
  if (!t.set(f[0], f[1] + 1, f[2], f[3], f[4], f[5], f[6], 0, 0)) vm.throw_bad_value(a[0]);
  return float_value(double(t.value / ticks_per_ms - date_epoch_ms));
}


// With true as argument, no two such calls answer the same instant, even when the clock has not
// moved between them.
value date_now(VM& vm) {
  bool strictly = rt::native_args(vm).boolean(0, false);
  return make_date(vm, strictly ? strictly_increasing_now() : date_time::now(true).value);
}

// ---- texts ---------------------------------------------------------------

constexpr const char* day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Fixed English names, whatever the locale; p.month runs from 1, so users subtract one.
constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Formats the ticks as they come, so the caller shifts them to the wanted zone first. A result
// looks like "Mon,5 Feb 2024 09:05:00 UTC", with no space after the comma and the day unpadded.
value mail_text(VM& vm, int64_t ticks, const char* suffix) {
  date_time::parts p = date_time::get_parts(ticks);
  char buf[96];
  // day_of_week counts from Monday as 0 while the names start at Sunday: Monday gives (0 + 1) % 7
  // = 1, "Mon", and Sunday gives (6 + 1) % 7 = 0, "Sun".
  tool::snprintf(buf, sizeof buf, "%s,%d %s %d %02d:%02d:%02d%s", day_names[(p.day_of_week + 1) % 7], p.day,
                 month_names[p.month - 1], p.year, p.hour, p.minute, p.second, suffix);
  return make_text(vm, buf);
}

value date_to_string(VM& vm) {
  return mail_text(vm, read_ticks(self_date(vm)) + date_time::local_offset(), "");
}

// No offset is added, as the stored ticks are UTC already.
value date_to_utc_string(VM& vm) { return mail_text(vm, read_ticks(self_date(vm)), " UTC"); }

// Date and time when the ticks hold both, else the one they hold.
tool::string iso_text(int64_t ticks, bool utc) {
  date_time t(ticks);
  // Seconds go with the time, and the UTC flag is set only when the caller says the ticks are UTC;
  // nothing is converted here.
  int flags = (t.has_date() ? date_time::HAS_DATE : 0) |
              (t.has_time() ? date_time::HAS_TIME | date_time::HAS_SECONDS : 0) | (utc ? date_time::IS_UTC : 0);
  return t.emit(flags);
}

value date_to_iso_string(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(date_record(vm));
  // Local time is the default; true asks for UTC.
  bool utc = a.boolean(0, false);
  int64_t ticks = read_ticks(self);
  return make_text(vm, iso_text(utc ? ticks : ticks + date_time::local_offset(), utc).c_str());
}

value date_to_locale_string(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(date_record(vm));
  bool long_date = a.boolean(0, false);
  int32_t part = a.integer(1, 0);
  // Tested before the cast to locale_part. A part outside 0 to 2 answers an empty String instead
  // of raising an error.
  if (part < 0 || part > 2) return make_empty_string(vm);
  return make_text(vm, tool::locale_date_text(read_ticks(self), long_date, tool::locale_part(part)).c_str());
}

// The naming function is a template argument because a native method receives nothing but the VM:
// monthName and dayOfWeekName each get their own instance.
template <tool::string (*name_of)(tool::int64, bool)>
value date_name(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(date_record(vm));
  bool long_name = a.boolean(0, false);
  return make_text(vm, name_of(read_ticks(self), long_name).c_str());
}

// ---- clock and zone --------------------------------------------------------

value date_time_zone_offset(VM&) { return int_value(date_time::local_offset_ms()); }

// A zone without a name answers undefined, not an empty String.
value date_time_zone_name(VM& vm) {
  tool::string name = tool::current_zone_name();
  return name.is_empty() ? undefined_value : make_text(vm, name.c_str());
}

// Three answers: true, false, or undefined when the system reports no daylight state.
value date_is_daylight(VM&) {
  switch (tool::current_zone_state()) {
    case tool::zone_state::standard: return bool_value(false);
    case tool::zone_state::daylight: return bool_value(true);
    case tool::zone_state::none: break;
  }
  return undefined_value;
}

// Wraps after about 24.8 days, as the script sees only 32 bits.
value date_tick_count(VM&) { return int_value(int32_t(uint32_t(tickCount()))); }

// ---- calendar fields -------------------------------------------------------

enum class field { day, day_of_week, month, year, hour, minute, second, millisecond };

// Handed to get_field and set_field as their data pointer, which lets one getter and one setter
// serve all the calendar properties.
struct field_entry {
  field which;
  bool utc;
};

// For local fields the result is shifted from UTC, so it must be converted back before it is
// stored.
int64_t view_ticks(value date, bool utc) {
  return read_ticks(date) + (utc ? 0 : date_time::local_offset());
}

value get_field(VM& vm, value obj, void* data) {
  rt::property_receiver(vm, obj, date_record(vm));
  const auto* f = static_cast<const field_entry*>(data);
  date_time::parts p = date_time::get_parts(view_ticks(obj, f->utc));
  // Fields go out as date_time counts them: months from 1, weekdays from 0 for Monday.
  switch (f->which) {
    case field::day: return int_value(p.day);
    case field::day_of_week: return int_value(p.day_of_week);
    case field::month: return int_value(p.month);
    case field::year: return int_value(p.year);
    case field::hour: return int_value(p.hour);
    case field::minute: return int_value(p.minute);
    case field::second: return int_value(p.second);
    case field::millisecond: return int_value(p.millisecond);
  }
  return undefined_value;
}

// A value the calendar cannot place (a year beyond its limits) leaves the
// Date as it was and is a bad value, never a silent no-op.
void set_field(VM& vm, value obj, value v, void* data) {
  rt::property_receiver(vm, obj, date_record(vm));
  if (!is_int(v)) vm.throw_wrong_type(v);
  const auto* f = static_cast<const field_entry*>(data);
  // Edits a copy in the property's own zone. In a zone one hour ahead, a stored 23:30 on the 5th
  // is seen as 00:30 on the 6th; setting hour 5 makes it 05:30, stored as 04:30 on the 6th.
  date_time t(view_ticks(obj, f->utc));
  int n = int_of(v);
  bool ok = false;
  switch (f->which) {
    case field::day: ok = t.set_day(n); break;
    case field::month: ok = t.set_month(n); break;
    case field::year: ok = t.set_year(n); break;
    case field::hour: ok = t.set_hour(n); break;
    case field::minute: ok = t.set_minute(n); break;
    case field::second: ok = t.set_second(n); break;
    case field::millisecond: ok = t.set_millisecond(n); break;
    // The weekday follows from the date and cannot be set: ok stays false, which ends in a bad
    // value.
    case field::day_of_week: break;
  }
  if (!ok || !in_range(t.value)) vm.throw_bad_value(v);
  if (!f->utc) t.to_utc();
  // Tested again because the shift to UTC can carry a time close to a limit past it.
  if (!in_range(t.value)) vm.throw_bad_value(v);
  write_ticks(obj, t.value);
}

value date_first_day_of_week(VM& vm, value obj) {
  rt::property_receiver(vm, obj, date_record(vm));
  return int_value(tool::first_day_of_week());
}

constinit native_method date_methods[] = {
    kit::method("this", date_this),
    kit::method("toString", date_to_string),
    kit::method("toISOString", date_to_iso_string),
    kit::method("toUTCString", date_to_utc_string),
    kit::method("toLocaleString", date_to_locale_string),
    kit::method("valueOf", date_value_of),
    kit::method("parse", date_parse),
    kit::method("UTC", date_utc),
    kit::method("setTime", date_set_time),
    kit::method("monthName", date_name<tool::locale_month_name>),
    kit::method("dayOfWeekName", date_name<tool::locale_weekday_name>),
    kit::method("timeZoneOffset", date_time_zone_offset),
    kit::method("timeZoneName", date_time_zone_name),
    kit::method("isDaylight", date_is_daylight),
    kit::method("ticks", date_tick_count),
    kit::method("now", date_now),
    {nullptr, nullptr, {nullptr}, nullptr},
};

// The order is relied on by date_properties, which points in by index: eight local fields, then
// the same eight in UTC, so a field and its UTC twin are 8 apart.
constinit field_entry fields[16] = {
    {field::day, false},    {field::day_of_week, false}, {field::month, false},  {field::year, false},
    {field::hour, false},   {field::minute, false},      {field::second, false}, {field::millisecond, false},
    {field::day, true},     {field::day_of_week, true},  {field::month, true},   {field::year, true},
    {field::hour, true},    {field::minute, true},       {field::second, true},  {field::millisecond, true},
};

// Each index must match its name in the fields table. The two weekday properties have no setter.
constinit native_property date_properties[] = {
    kit::property("day", get_field, set_field, &fields[0]),
    kit::property("dayOfWeek", get_field, nullptr, &fields[1]),
    kit::property("month", get_field, set_field, &fields[2]),
    kit::property("year", get_field, set_field, &fields[3]),
    kit::property("hour", get_field, set_field, &fields[4]),
    kit::property("minute", get_field, set_field, &fields[5]),
    kit::property("second", get_field, set_field, &fields[6]),
    kit::property("millisecond", get_field, set_field, &fields[7]),
    kit::property("UTCday", get_field, set_field, &fields[8]),
    kit::property("UTCdayOfWeek", get_field, nullptr, &fields[9]),
    kit::property("UTCmonth", get_field, set_field, &fields[10]),
    kit::property("UTCyear", get_field, set_field, &fields[11]),
    kit::property("UTChour", get_field, set_field, &fields[12]),
    kit::property("UTCminute", get_field, set_field, &fields[13]),
    kit::property("UTCsecond", get_field, set_field, &fields[14]),
    kit::property("UTCmillisecond", get_field, set_field, &fields[15]),
    kit::property("firstDayOfWeek", date_first_day_of_week),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

}  // namespace

int64_t strictly_increasing_now() {
  // Never destroyed: another thread may still ask while statics go away.
  static std::mutex* const lock = new std::mutex;
  // Shared by all threads and VMs of the process; touched only under the lock.
  static int64_t last = 0;
  int64_t ticks = date_time::now(true).value;
  std::lock_guard<std::mutex> hold(*lock);
  // The clock was read before the lock was taken, so another thread may have stored a later time,
  // or the clock may have been set back. With last at 100, a reading of 99 answers 101.
  if (ticks <= last) ticks = last + 1;
  last = ticks;
  return ticks;
}

// On false, ticks may be untouched or hold an unusable number, so callers must look at the result
// first.
bool ticks_of_time_number(double ms, int64_t& ticks) {
  if (!std::isfinite(ms)) return false;
  // Cuts towards zero: 1.9 gives 1 and -1.5 gives -1.
  double t = std::trunc(ms);
  // Past this magnitude the product below would leave the range anyway.
  if (t > 1e15 || t < -1e15) return false;
  int64_t total = int64_t(t) + date_epoch_ms;
  // The bound above does not rule out overflow: 1e15 times 10,000 is 1e19, while an int64 ends
  // near 9.2e18.
  if (__builtin_mul_overflow(total, ticks_per_ms, &ticks)) return false;
  return in_range(ticks);
}

void register_date_class(VM& vm) {
  dispatch* record = define_native_class(vm.root_scope(), nullptr, "Date", date_methods, date_properties, nullptr);
  if (!record) vm.throw_out_of_memory();
  // Until this slot is set, is_date answers false for every value.
  vm.record(vm_record::date) = record;
}

bool is_date(VM& vm, value v) {
  const dispatch* record = date_record(vm);
  // The object test comes before record_of, which needs an object with a record. Objects whose
  // record derives from Date's count as Dates too.
  return record && is_native_object(v) && record_derives_from(record_of(v), record);
}

// The ticks are UTC and are stored without a range check.
value make_date(VM& vm, int64_t ticks) {
  value date = vm.make_native_object(date_record(vm));
  write_ticks(date, ticks);
  return date;
}

// Points straight at the payload, so a write through it changes the Date with no range check.
int64_t* date_ticks(VM&, value date) {
  return reinterpret_cast<int64_t*>(cobject_data(object_at<cobject_object>(date)));
}

bool print_date_iso(VM&, value date, stream& out) {
  // Prints the stored UTC ticks unshifted and without the UTC flag, whereas toISOString without an
  // argument shifts to local time.
  return out.put_str(iso_text(read_ticks(date), false).c_str());
}

}  // namespace nlv
