// Clock, time zone and current folder from the platform layer.
#include <limits.h>
#include <unistd.h>

#include "services/svc/SvcStandInImpl.h"
#include "services/system/SysTextImpl.h"
#include "tarnc/PlatProcess.h"
#include "tarnc/PlatTime.h"

namespace svc::standin {

std::u16string ProcessProgramFileName() {
  std::string exe = vplat::ProgramFile();
  return sys::Wide(exe.substr(exe.find_last_of('/') + 1));
}

std::u16string CurDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::u16string();
  return sys::Wide(buf);
}

int64_t Now() { return vplat::SystemTimeTicks(); }

int64_t TzBias() {
  // The offset in force now, daylight time included.
  return int64_t{vplat::LocalTimeZone().biasMinutes} * 60 * vplat::kTicksPerSecond;
}

}  // namespace svc::standin
