// The plug-in object and its keyword table: made once while the module loads
// (or when a program that links the code calls InitVelCmds), it takes its
// module slot for the resource base and registers the keywords with the
// command manager.
#include "VelCmds.h"

#include <dlfcn.h>
#include <link.h>

#include <iterator>
#include <new>

#include "ShapeCmdsImpl.h"

namespace velcmds {

namespace {

// The table in its order of registration.
constexpr KeywordRow kKeywords[] = {
    {u"STRETCH", &StartStretch, false},
    {u"QSTRETCH", &StartQStretch, false},
    {u"MIRROR", &StartMirror, false},
    {u"MIRCPY", &StartMirCpy, false},
    {u"CHANGELC", &StartChangeLC, false},
    {u"CHANGEFC", &StartChangeFC, false},
    {u"CHANGELS", &StartChangeLS, false},
    {u"CHANGEFS", &StartChangeFS, false},
    {u"CHANGELYR", &StartChangeLyr, false},
    {u"CHANGELW", &StartChangeLW, false},
    {u"SCALE", &StartScale, false},
    {u"DYNSCL", &StartDynScl, false},
    {u"ROTATE", &StartRotate, false},
    {u"ROTALN", &StartRotAln, false},
    {u"DYNROT", &StartDynRot, false},
    {u"POINT", &StartPoint2, false},
    {u"TEXT2", &StartText2, false},
    {u"MTEXT", &StartMText, false},
    {u"PTEXT", &StartPText, false},
    {u"PTEXTWH", &StartPTextWH, false},
    {u"LINE", &StartLine2, false},
    {u"LINE2", &StartLine2, false},
    {u"DBLN", &StartDbln, false},
    {u"CIRP", &StartCirP, false},
    {u"CIRD", &StartCirD, false},
    {u"CIRR", &StartCirR, false},
    {u"CIR2", &StartCir2, false},
    {u"CIR3", &StartCir3, false},
    {u"ARCS", &StartArcS, false},
    {u"ARCR", &StartArcR, false},
    {u"ARC3", &StartArc3, false},
    {u"ARCB", &StartArcB, false},
    {u"ARROW", &StartArrow, false},
    {u"DARROW", &StartDArrow, false},
    {u"SARROW", &StartSArrow, false},
    {u"SDARROW", &StartSDArrow, false},
    {u"BOX", &StartBox, false},
    {u"RPOLY", &StartRPoly, false},
    {u"SPLINE2", &StartSpline2, false},
    {u"PSPLINE", &StartPSpline, false},
    {u"SPOLY2", &StartSPoly2, false},
    {u"PSPOLY", &StartPSPoly, false},
    {u"ELIPP", &StartElipP, false},
    {u"ELIPA", &StartElipA, false},
    {u"ELIPC", &StartElipC, false},
    {u"ELIPI", &StartElipI, false},
    {u"TOOLPALETTE", &StartToolPalette, false},
    {u"IMAGE", &StartImage, false},
    {u"MAKEFACTORY", &StartMakeFactory, false},
    {u"CALENDAR", &StartCalendar, false},
    {u"BOOK", &StartBook, false},
    {u"PAGE", &StartPage, false},
    {u"DGRID", &StartDGrid, false},
    {u"TDATE", &StartTDate, false},
    {u"TTIME", &StartTTime, false},
    {u"TFILENAME", &StartTFileName, false},
    {u"PASTEOBJ", &StartPasteObj, false},
    {u"TXTAG", &StartTxTag, false},
    {u"RESNAP", &StartReSnap, false},
    {u"FRONT", &StartFront, false},
    {u"BACK", &StartBack, false},
    {u"ABOVE", &StartAbove, false},
    {u"BELOW", &StartBelow, false},
    {u"GROUP", &StartGroup, false},
    {u"MPOLY", &StartMPoly, false},
    {u"SYMDEF", &StartSymDef, false},
    {u"DELSYM", &StartDelSym, false},
    {u"SYMREF", &StartSymRef, false},
    {u"SYMREFM", &StartSymRefM, false},
    {u"INSSYM", &StartSymRefM, false},
    {u"LISTSYMS", &StartListSyms, true},
    {u"LAYOUTSYMS", &StartLayoutSyms, true},
    {u"LINE3", &StartLine3, true},
    {u"CIR3D", &StartCir3d, true},
    {u"ARC3D", &StartArc3d, true},
    {u"PATH3", &StartPath3, true},
    {u"POLY3", &StartPoly3, true},
    {u"SPLINE3", &StartSpline3, true},
    {u"SPOLY3", &StartSPoly3, true},
    {u"PSPLINE3", &StartPSpline3, true},
    {u"PSPOLY3", &StartPSPoly3, true},
    {u"MAKEDIRFOLDER", &StartMakeDirFolder, false},
    {u"MAKEDIRXLINK", &StartMakeDirXLink, false},
    {u"GSRECT", &StartGSRect, false},
    {u"GSRRECT", &StartGSRRect, false},
    {u"GSDIAMOND", &StartGSDiamond, false},
    {u"GSTERMINAL", &StartGSTerminal, false},
    {u"GSCIRCLE", &StartGSCircle, false},
    {u"GSELLIPSE", &StartGSEllipse, false},
    {u"GSFOLDER", &StartGSFolder, false},
    {u"GSLINK", &StartGSLink, false},
    {u"XLINK", &StartXLink, false},
    {u"PLAYSOUND", &StartPlaySound, false},
    {u"STOPSOUND", &StartStopSound, false},
    {u"RECORDSOUND", &StartRecordSound, false},
    {u"WRIMGFILE", &StartWriteImgFile, false},
    {u"WRIMGCLIP", &StartWriteImgClip, false},
    {u"NEWSHEETDLG", &StartNewSheetDlg, false},
    {u"RENAMESHEETDLG", &StartRenameSheetDlg, false},
    {u"REORDERSHEETSDLG", &StartReorderSheetsDlg, false},
    {u"NEWSHEET", &StartNewSheet, false},
    {u"NEXTSHEET", &StartNextSheet, false},
    {u"PRIORSHEET", &StartPriorSheet, false},
    {u"FIRSTSHEET", &StartFirstSheet, false},
    {u"SWITCHSHEET", &StartSwitchSheet, false},
    {u"DELSHEET", &StartDelSheet, false},
    {u"MOVESHEET", &StartMoveSheet, false},
    {u"COPYSHEET", &StartCopySheet, false},
    {u"INDEX", &StartIndex, false},
};
// Pins the table's size: adding or dropping a row fails the build until this number changes too.
// Aliases count as rows of their own, as LINE and LINE2 do with their one starter.
static_assert(std::size(kKeywords) == 109);

// Does nothing when there is no system object yet. text2 may be null, as the constructor passes
// it. The request lives on this stack frame, so it is valid only during the call.
void LogLine(const char16_t* text, const char16_t* text2) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine r{text, text2};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

// Asks about flag values 1 and 4 in turn; one non-null answer is enough. With no system object the
// answer is false, so the gated keywords are registered.
bool SiblingProduct() {
  IMObject* sys = pgp[hSystemM];
  return sys && (sys->Msg(MSG_SysTestProductFlags, MpU32(1)) || sys->Msg(MSG_SysTestProductFlags, MpU32(4)));
}

}  // namespace

// A function-local static is built at its first use, so the state is ready when OnLoad runs,
// whatever the order of static initialisers. It has no destructor to run, so OnUnload can still
// read it.
VelCmdsState& VelCmdsGlobals() {
  static VelCmdsState state;
  return state;
}

std::span<const KeywordRow> KeywordTable() { return kKeywords; }

// Callers get a reference, so a width written through it becomes the value that later calls see.
double& DblnHalfWidth() {
  static double w = 0.1;
  return w;
}

// Records itself as the plug-in before anything can fail. An object that got no slot or found no
// command manager therefore still counts as bound, and BindVelCmds does not try the registration
// again.
CVelCmds::CVelCmds() : CDbObject(pgp[hXPList], kVelCmdsModuleId) {
  VelCmdsState& g = VelCmdsGlobals();
  g.plugin = this;
  g.slot = -1;
  g.registered = 0;
  // Without the hXPMgr object the slot stays -1 and takes the same way out as a full table.
  if (IMObject* xp = pgp[hXPMgr]) g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kVelCmdsModuleId)));
  // A full slot table gives no base of our own: the prompts would come from
  // another module's texts, so nothing is registered.
  if (g.slot < 0) {
    g.rscBase = 0;
    LogLine(u"velcmds: no module slot left; drawing commands not registered", nullptr);
    return;
  }
  // The slot fills the upper 16 bits and leaves the lower 16 for item numbers: slot 3 gives
  // 0x30000, and dialog text 81 is then 0x30051. The negative case must have returned before this
  // cast, since -1 would become 0xFFFF0000.
  g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  IMObject* mgr = pgp[hCmdMgr];
  if (!mgr) return;
  // Asked once, so a single answer holds for the whole table.
  const bool sibling = SiblingProduct();
  for (const KeywordRow& row : kKeywords) {
    // Eleven rows are gated, so a full run hands over 109 keywords, or 98 when a sibling flag is
    // set.
    if (row.gated && sibling) continue;
    MSGS_CmdMgrAddCmd r{row.keyword, row.starter};
    mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&r));
    // Counts the rows sent; the manager's answer is not looked at.
    ++g.registered;
  }
}

CVelCmds::~CVelCmds() {
  VelCmdsState& g = VelCmdsGlobals();
  // The constructor overwrites this pointer, so an older object must not clear the entry of a
  // newer one.
  if (g.plugin == this) g.plugin = nullptr;
}

void* CVelCmds::Msg(MSGDISPATCH) {
  // Tested before the range below, so the type answered is this class's own even if the id falls
  // within 256 to 511.
  if (idMsg == MSG_DbOType) return RtnU32(0x10002);
  if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
  return nullptr;
}

// Nothing is stored here because the constructor sets g.plugin itself, which is also why the
// downcast holds. When memory runs out the answer is null and the pointer stays null, so a later
// call tries again.
CVelCmds* BindVelCmds() {
  VelCmdsState& g = VelCmdsGlobals();
  if (g.plugin) return static_cast<CVelCmds*>(g.plugin);
  return new (std::nothrow) CVelCmds();
}

}  // namespace velcmds

namespace {

// The loaded object this code belongs to, or null when it is linked into the
// program itself (the main program's link map has an empty name).
bool InOwnModule() {
  Dl_info info{};
  link_map* map = nullptr;
  // Looks up this function's own address; RTLD_DL_LINKMAP makes dladdr1 write the owning object's
  // link map into map. A failed lookup returns 0 and counts as not being in a module of our own.
  return dladdr1(reinterpret_cast<void*>(&InOwnModule), &info, reinterpret_cast<void**>(&map),
                 RTLD_DL_LINKMAP) &&
         map && map->l_name && map->l_name[0];
}

// Runs while the loader brings the module in. Linked into a program it would run before main, so
// it leaves the binding to InitVelCmds. GetGPAdr comes first because the plug-in's constructor
// reads pgp from its base initialiser on.
__attribute__((constructor)) void OnLoad() {
  if (!InOwnModule()) return;
  GetGPAdr();
  velcmds::BindVelCmds();
}

// The object's code goes away with the module: it leaves the plug-in list
// first.
__attribute__((destructor)) void OnUnload() {
  velcmds::VelCmdsState& g = velcmds::VelCmdsGlobals();
  // Nothing to do if the object was never made or is already destroyed, since its destructor
  // clears the pointer. Inside the program itself the object is left alone at exit.
  if (!g.plugin || !InOwnModule()) return;
  auto* plugin = static_cast<IDbObject*>(g.plugin);
  // Unlinking comes before Release, which may destroy the object; one without a parent is in no
  // list and skips this step.
  if (plugin->DbParent()) plugin->DbRemove();
  g.plugin->Release();
}

}  // namespace

// Has no InOwnModule test, so it also binds when the code is linked into the program. If OnLoad
// has already bound the plug-in, the existing object is kept and no keyword is registered twice.
extern "C" __attribute__((visibility("default"))) void InitVelCmds() {
  GetGPAdr();
  velcmds::BindVelCmds();
}
