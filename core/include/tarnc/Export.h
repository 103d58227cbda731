// The core library is built with hidden visibility, so only what carries
// TARNC_API is exported: the declarations of the public headers. Plug-ins and
// the other libraries see the same attribute, so the classes they derive from
// keep one identity across modules.
#pragma once

#define TARNC_API __attribute__((visibility("default")))
