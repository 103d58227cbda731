// What the pack and resource managers ask of other managers: the log, path
// expansion and module slots. Each goes to its manager's slot; an empty slot
// means the service is absent and the call does the least it can.
#pragma once

#include <cstdint>

// Logs the text and the second text (null for none) through the system object.
void RscLog(const char16_t* text, const char16_t* text2);

// Expands the path's macros into out (RSC path buffer of 260 units) through
// the services object; without it the path is copied as it is. False when
// the result does not fit.
bool RscExpandPath(char16_t* out, const char16_t* path);

// The module slot of a module id, as the plug-in manager gives it: ids below
// 16 are their own slot, others get the slots 16 to 255 in the order they
// are first asked for; -1 when all are taken.
int32_t RscModuleSlot(int32_t moduleId);
