// The engine's dialogs and the document's property pages: pickers of layers,
// styles, fonts, sheets and symbols, the layers dialog, the entity editor,
// the metadata dialog and the command wizard, the sample controls their
// templates place, and the drawing pages of the document property dialog.
// Like the framework's dialogs they own no window and run no modal loop:
// each factory builds a dialog host from a framework template and returns
// at once; the outcome reaches the caller as messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne/Export.h"
#include "tarnw/Dialog.h"
#include "tarnw/PropSheet.h"

class IArray;
class IEntity;
class IStr;
class IFStyleIB;
class ILStyleIB;

enum : MSGID {
  MSG_DlgSetResultTarget = 17155,  // IMObject* or null
  MSG_DlgPickSymClose = 17168,
  MSG_DlgSymPicked = 17262,  // MSGS_DlgSymPicked*
  MSG_DlgEntEdited = 17282,  // to the entity editor's caller after each change

  // The sample controls.
  MSG_ThumbSetSample = 21288,     // the style object
  MSG_ThumbSetBits = 21298,       // MSGS_ThumbSetBits*
  MSG_ThumbBitsReversed = 21299,  //
  MSG_ThumbSetBitMask = 21300,    // uint8_t* mask or null
};

// The template keywords' control kinds.
constexpr uint32_t GSAMPLE_TEMPLATE_KIND = 4120;
constexpr uint32_t EDITBITS_TEMPLATE_KIND = 4121;
// What the controls and pages answer to MSG_DbOType.
constexpr uint32_t CTLTYPE_GSAMPLE = 0x30026;
constexpr uint32_t CTLTYPE_EDITBITS = 0x30027;
constexpr uint32_t CTLTYPE_DOCPSPAGE = 0x30024;

struct MSGS_ThumbSetBits {
  uint8_t* pattern;  // the caller's bytes, toggled in place
  uint32_t columns;
  uint32_t rows;
  uint32_t color0;  // colour of a 0 bit
  uint32_t color1;  // colour of a 1 bit
};
static_assert(sizeof(MSGS_ThumbSetBits) == 24 && offsetof(MSGS_ThumbSetBits, columns) == 8 &&
              offsetof(MSGS_ThumbSetBits, color1) == 20);

// A picker's answer (MSG_LayerPicked, MSG_LSPicked, MSG_FSPicked,
// MSG_FontTblPicked): name null and id 0 when cancelled. For sheets
// (MSG_DocFileSheetChosen) the id field is the sheet object instead.
struct MSGS_Picked {
  const char16_t* name;
  uintptr_t id;  // the table id, or the sheet's IEntity*
  void* cookie;
};
static_assert(sizeof(MSGS_Picked) == 24 && offsetof(MSGS_Picked, id) == 8 &&
              offsetof(MSGS_Picked, cookie) == 16);

struct MSGS_DlgSymPicked {
  IMObject* symbol;  // null: cancelled
  const char16_t* name;
};
static_assert(sizeof(MSGS_DlgSymPicked) == 16 && offsetof(MSGS_DlgSymPicked, name) == 8);

// The record a layer table hands out for each layer (MSG_LayerVisit,
// MSG_LayerGetData), owned by the layer; dialogs change it in place and
// tell the document with MSG_LayerChanged.
struct LAYERREC {
  IStr* name;
  int32_t level;  // 0 for top-level layers
  uint8_t hidden;
  uint8_t locked;
  uint8_t noPrint;
  uint8_t permanent;
  uint8_t used;
  uint8_t pad[3];
  uint32_t id;
};
static_assert(sizeof(LAYERREC) == 24 && offsetof(LAYERREC, level) == 8 && offsetof(LAYERREC, hidden) == 12 &&
              offsetof(LAYERREC, used) == 16 && offsetof(LAYERREC, id) == 20);

// The data record of a bit-pattern line style (MSG_LSGetData), owned by
// the style; its editor changes it in place.
struct LSBITDATA {
  IStr* name;
  int32_t repeats;    // 1 to 8
  int32_t validBits;  // 1 to 32
  uint32_t pattern;   // the leftmost dash is the most significant bit
  float length;
};
static_assert(sizeof(LSBITDATA) == 24 && offsetof(LSBITDATA, repeats) == 8 &&
              offsetof(LSBITDATA, pattern) == 16 && offsetof(LSBITDATA, length) == 20);

// The data records of the fill styles (MSG_FSGetData), owned by the styles;
// their editors change them in place. Each begins with the style's name.
struct FSBRUSHDATA {  // kind 2
  IStr* name;
  uint8_t pattern[8];  // one byte per row of the 8 x 8 pattern
};
static_assert(sizeof(FSBRUSHDATA) == 16 && offsetof(FSBRUSHDATA, pattern) == 8);

// One line set of a hatch: the elements of FSHATCHDATA's sets array.
struct FSHATCHSET {
  IArray* segments;  // floats; a negative length is a gap
  float bearing;     // radians
  float side;        // offset side
  float along;       // offset along
  float length;      // the sum of the absolute segment lengths
  float spacing;
  uint32_t pad;
};
static_assert(sizeof(FSHATCHSET) == 32 && offsetof(FSHATCHSET, bearing) == 8 &&
              offsetof(FSHATCHSET, length) == 20 && offsetof(FSHATCHSET, spacing) == 24);

struct FSHATCHDATA {  // kind 3
  IStr* name;
  IArray* sets;  // FSHATCHSET elements
  double sampleSize;
  float scale;
  uint32_t pad;
};
static_assert(sizeof(FSHATCHDATA) == 32 && offsetof(FSHATCHDATA, sampleSize) == 16 &&
              offsetof(FSHATCHDATA, scale) == 24);

struct FSBMPDATA {  // kind 4
  IStr* name;
  IStr* fileName;
  IMObject* image;  // the cached image: released and cleared when the name changes
  int32_t fillType;
  uint32_t pad;
};
static_assert(sizeof(FSBMPDATA) == 32 && offsetof(FSBMPDATA, image) == 16 &&
              offsetof(FSBMPDATA, fillType) == 24);

struct FSSYMDATA {  // kind 5
  IStr* name;
  IStr* symbolName;
  double sampleSize, xStep, yStep, xScale, yScale;
  double xyRotation, patternRotation;  // radians
  IMObject* symbol;                    // the cached reference: cleared when the name changes
};
static_assert(sizeof(FSSYMDATA) == 80 && offsetof(FSSYMDATA, sampleSize) == 16 &&
              offsetof(FSSYMDATA, xyRotation) == 56 && offsetof(FSSYMDATA, symbol) == 72);

struct FSGRADDATA {  // kind 7
  IStr* name;
  int32_t gradientType, colourType, transfer;
  uint32_t startColour, endColour;  // ARGB
  uint32_t secondId, id;
  uint32_t pad;
};
static_assert(sizeof(FSGRADDATA) == 40 && offsetof(FSGRADDATA, gradientType) == 8 &&
              offsetof(FSGRADDATA, startColour) == 20 && offsetof(FSGRADDATA, secondId) == 28 &&
              offsetof(FSGRADDATA, id) == 32);

// The data record of a segment-length line style (MSG_LSGetData).
struct LSSEGDATA {
  IStr* name;
  float length;  // the pattern length
  uint32_t pad;
  IArray* segments;  // floats; a negative length is a gap
};
static_assert(sizeof(LSSEGDATA) == 24 && offsetof(LSSEGDATA, length) == 8 &&
              offsetof(LSSEGDATA, segments) == 16);

// The sample controls, by template keyword ("GSAMPLE", "EDITBITS"): the id
// and location behind the keyword; null when either cannot be read.
TARNE_API IControl* MakeCtlGSample(const char16_t** cursor, IControl** parent);
TARNE_API IControl* MakeCtlEdBits(const char16_t** cursor, IControl** parent);

// Pickers. Each answers its caller exactly once, unless the caller drops it
// first with MSG_CtlClientGone.
TARNE_API IDialog* MakeDlgLayerSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgLStyleSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgFStyleSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgFontSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgLStyleSelect2(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgFStyleSelect2(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie);
TARNE_API IDialog* MakeDlgSheetSelect(IDocFile* doc, IControl* caller, IEntity* cur, void* cookie);
TARNE_API IDialog* MakeDlgPickSym(IDocFile* doc, IMObject* target);

// The editor of a bit-pattern line style: changes the style's record in
// place and tells the caller MSG_ThumbRefresh with the style when it ends.
TARNE_API IDialog* MakeDlgLSEditBitPattern(ILStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgLSEditSegLen(ILStyleIB* style, IMObject* caller);

// The fill-style editors, one per kind of style: each changes the style's
// record in place and tells the caller MSG_ThumbRefresh with the style when
// it ends. OpenFSEditor opens the one of the style's kind (2 to 7).
TARNE_API IDialog* MakeDlgFSEditBrush(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgFSEditHatch(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgFSEditBmp(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgFSEditSym(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgFSEditAHatch(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* MakeDlgFSEditGradient(IFStyleIB* style, IMObject* caller);
TARNE_API IDialog* OpenFSEditor(IFStyleIB* style, IMObject* caller);

// The drawing tools of the current document (null without one), the
// settings of a dynamic tracker, and the one 3-D view dialog.
TARNE_API IDialog* MakeDlgDwgTools();
TARNE_API IDialog* MakeDlgDynTrak(IMObject* tracker);
TARNE_API IDialog* MakeDlgZ3D();

// The layers dialog of the active document.
TARNE_API IDialog* MakeDlgLayers();

// The entity editors.
TARNE_API IDialog* MakeDlgEntEdit(IEntity* entity, IMObject* caller);
TARNE_API IDialog* MakeDlgEntQuickEdit(IEntity* entity, IMObject* caller);
TARNE_API IDialog* MakeDlgAtrEdit(IEntity* entity, IMObject* caller);
TARNE_API IDialog* MakeDlgEntEditEx(const char16_t* tpl, IEntity* entity, IMObject* caller);

// The developer's dialogs.
TARNE_API IDialog* MakeDlgMetadata(IEntity* entity);
TARNE_API IDialog* MakeDlgCmdWizard();
// The starter of the "CMDWIZARD" keyword: opens the wizard and answers 1.
TARNE_API void* StartCmdWizard();

// The drawing pages of the document property dialog.
TARNE_API IPSPage* MakeAStyPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeViewPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeDStylesPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeToolsPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeTStylesPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeColorsPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeFontsPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeFStylesPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeLStylesPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeGridsPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeLayersPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeVelSheetsPSPage(IDocFile* doc, IPSheetCtl* sheet);
TARNE_API IPSPage* MakeVelToolsPSPage(IDocFile* doc, IPSheetCtl* sheet);
