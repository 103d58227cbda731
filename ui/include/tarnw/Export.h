// Marks the window framework's public API: the library is built with hidden
// visibility, so only what carries TARNW_API is exported.
#pragma once

#if defined(TARNW_BUILD)
#define TARNW_API __attribute__((visibility("default")))
#else
#define TARNW_API
#endif
