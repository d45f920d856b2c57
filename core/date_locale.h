#pragma once
// The user's locale and the system's time zone as the Date class sees them.
// Only the time category of the user's locale is read (from the
// environment, through a locale object of its own); the process locale is
// never changed. Texts are UTF-8.
#include "core/str.h"
#include "core/types.h"

namespace tool {

// Which part of a point in time locale_date_text writes.
enum class locale_part { both = 0, date = 1, time = 2 };

// The UTC ticks in the zone's current local time (its offset today, summer
// time included), in the locale's short or long date form and its time form:
// date, one space, time for `both`. Ticks the C library cannot place give "".
string locale_date_text(int64 utc_ticks, bool long_date, locale_part part);

// The month or weekday name of the UTC ticks in the locale: full when
// long_name, else abbreviated. "" when the locale has none.
string locale_month_name(int64 utc_ticks, bool long_name);
string locale_weekday_name(int64 utc_ticks, bool long_name);

// The zone's state now: a zone without summer time has neither state.
enum class zone_state { none, standard, daylight };
zone_state current_zone_state();
// The abbreviation of the zone's current state ("CET", "CEST"); "" for none.
string current_zone_name();

}  // namespace tool
