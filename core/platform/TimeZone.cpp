#include <time.h>

#include "tarnc/PlatTime.h"

namespace vplat {

TimeZoneInfo LocalTimeZone(int64_t unixSeconds) {
  TimeZoneInfo info;
  // tzset reads TZ again, so a changed zone is seen at once.
  ::tzset();
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  if (!::localtime_r(&t, &local)) return info;
  info.biasMinutes = static_cast<int32_t>(-local.tm_gmtoff / 60);
  info.daylight = local.tm_isdst > 0;
  info.standardBiasMinutes = info.daylight ? static_cast<int32_t>(::timezone / 60) : info.biasMinutes;
  if (local.tm_zone) info.name = local.tm_zone;
  return info;
}

TimeZoneInfo LocalTimeZone() { return LocalTimeZone(static_cast<int64_t>(::time(nullptr))); }

}  // namespace vplat
