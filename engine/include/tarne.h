// The public header of the drawing engine: geometry processors, the entity
// framework, drawing fonts, engine controls, XML, the command system and the
// engine's dialogs. The command and database plug-ins include this alone.
#pragma once

#include "tarnc.h"
#include "tarne/Attributes.h"
#include "tarne/Canvas.h"
#include "tarne/Cmd.h"
#include "tarne/DbEntity.h"
#include "tarne/DynTrak.h"
#include "tarne/Export.h"
#include "tarne/GFont.h"
#include "tarne/GTextEdit.h"
#include "tarne/GToolbar.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"
#include "tarne/Intersect.h"
#include "tarne/PickIndex.h"
#include "tarne/SelSetEx.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"
#include "tarne/TrustGate.h"
#include "tarne/Xml.h"
#include "tarnw.h"
