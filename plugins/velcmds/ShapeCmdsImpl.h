// What the shape, path, point, text and page commands share beyond the
// common life of a drawing command: the ids they send to the document and
// to entities, the document of the current canvas, node lists by name,
// cursors, and their starters.
//
// Invariants: node lists belong to their entities; a command keeps only
// their address while the entity lives in hDynEnt. Everything runs on the
// user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VelCmds.h"

namespace velcmds {

// Ids of the document, the entities, the sound service and the managers.
enum : MSGID {
  MSG_SndPlay = 33537,
  MSG_SndStop = 33539,
  MSG_SndRecord = 33540,
};

// The sound service's slot; nothing in the system fills it.
constexpr uint32_t hSoundSvc = 42;

// The document of the current canvas, or null.
IMObject* CanvasDoc();
// True when that document can make the class.
bool CurDocCanMake(uint32_t classCode);
// An entity of the class made by doc (not temporary), or null.
IMObject* MakeEntityIn(IMObject* doc, uint32_t classCode);
// The entity's node list by name ("nodelist2" or "nodelist3"), or null.
IArray* NodeList(IMObject* e, const char16_t* name, int32_t type);
// Attribute setters by name for the value types these commands use.
bool SetSize2(IMObject* e, const char16_t* name, double w, double h);
bool SetSize3(IMObject* e, const char16_t* name, const GSIZE3& s);
bool SetBool(IMObject* e, const char16_t* name, bool v);
bool SetUInt(IMObject* e, const char16_t* name, uint32_t v);
void EraseCsr(IMObject* doc);
void CrossHair2(const MSGS_CmdDrawCsr* r);
void CrossHair3(const MSGS_CmdDrawCsr* r);
void ToXYPlane(const MSGS_CmdDrawCsr* r);
// Posts MSG_EntStartTextEdit to the entity through the main queue, so the
// editor opens once the placing command has ended.
void PostStartTextEdit(IMObject* e);

// Starters.
IMObject* StartElipP();
IMObject* StartElipA();
IMObject* StartElipC();
IMObject* StartElipI();
IMObject* StartBox();
IMObject* StartRPoly();
IMObject* StartCalendar();
IMObject* StartArrow();
IMObject* StartDArrow();
IMObject* StartSArrow();
IMObject* StartSDArrow();
IMObject* StartSpline2();
IMObject* StartPSpline();
IMObject* StartSPoly2();
IMObject* StartPSPoly();
IMObject* StartPath3();
IMObject* StartPoly3();
IMObject* StartSpline3();
IMObject* StartSPoly3();
IMObject* StartPSpline3();
IMObject* StartPSPoly3();
IMObject* StartPoint2();
IMObject* StartPlaySound();
IMObject* StartStopSound();
IMObject* StartRecordSound();
IMObject* StartText2();
IMObject* StartMText();
IMObject* StartPText();
IMObject* StartPTextWH();
IMObject* StartTDate();
IMObject* StartTTime();
IMObject* StartTFileName();
IMObject* StartTxTag();
IMObject* StartToolPalette();
IMObject* StartPage();
IMObject* StartBook();

// The number of polygon sides "RPOLY" offers (4 at load), and the origin of
// the text "TEXT2" placed last ((0, 0) at load).
int32_t& RPolySides();
GPOINT2D& LastTextOrigin();

}  // namespace velcmds
