// The operating-system layer of the core library: files and folders,
// processes, modules, threads, timers, the registry store, the named folders
// and system information, over Linux. Paths here are UTF-8, the encoding of
// the file system; callers convert from UTF-16. Nothing throws: every
// failure is a Status with a code and a readable text.
#pragma once

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatModule.h"
#include "tarnc/PlatNamedFolders.h"
#include "tarnc/PlatProcess.h"
#include "tarnc/PlatRegistry.h"
#include "tarnc/PlatStatus.h"
#include "tarnc/PlatSystem.h"
#include "tarnc/PlatThreads.h"
#include "tarnc/PlatTime.h"
