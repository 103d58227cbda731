// Marks the drawing engine's public API: the library is built with hidden
// visibility, so only what carries TARNE_API is exported.
#pragma once

#if defined(TARNE_BUILD)
#define TARNE_API __attribute__((visibility("default")))
#else
#define TARNE_API
#endif
