// What the services object asks of the system object and the document
// manager. Each call goes to the object in its slot when there is one and
// falls back to the system object's own named-path maker and to the
// operating-system stand-in (SvcStandInImpl.h) otherwise, so that the services
// work before and without the system object, with the same answers.
#pragma once

#include <cstdint>

namespace svc {

// The folder of a named path ("%AppData" ...; case-insensitive), or the name
// itself when it is not one, into out. False when it does not fit cap units.
bool NamedPath(const char16_t* name, char16_t* out, uint32_t cap);
// The current directory into out; false when there is none or it does not fit.
bool CurDir(char16_t* out, uint32_t cap);
// The current UTC time in 100-ns ticks since 1601-01-01.
int64_t Now();
// Ticks to add to local time to get UTC.
int64_t TzBias();
// The folder of the current document into out; false without one.
bool CurDocFolder(char16_t* out, uint32_t cap);
// The program file's name without its folder.
const char16_t* ProgramFileName();

}  // namespace svc
