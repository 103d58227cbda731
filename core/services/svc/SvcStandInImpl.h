// Stand-ins for the system object's clock, time zone and current folder,
// from the platform layer, for when no system object answers them. The
// named paths need none: the system object's own maker answers directly.
#pragma once

#include <cstdint>
#include <string>

namespace svc::standin {

std::u16string ProcessProgramFileName();

std::u16string CurDir();
int64_t Now();
int64_t TzBias();

}  // namespace svc::standin
