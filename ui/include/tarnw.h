// The public header of the window framework: the platform layer, the shell
// and window manager, the drawing surface, fonts and text, and the controls.
#pragma once

#include "tarnc.h"
#include "tarnw/Export.h"
#include "tarnw/Platform.h"
#include "tarnw/PlatformHeadless.h"
#include "tarnw/PlatformInstance.h"
#include "tarnw/PlatformPresent.h"
#include "tarnw/BkImage.h"
#include "tarnw/Present.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"
#include "tarnw/Control.h"
#include "tarnw/Container.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/Tooltip.h"
#include "tarnw/Window.h"
#include "tarnw/WinMgr.h"
#include "tarnw/WinApp.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/MenuMgr.h"
