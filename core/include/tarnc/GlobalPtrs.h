// The global pointer table: one table of 4096 object pointers per process,
// through which every deliverable finds its services. An empty slot means the
// service is absent. Slots hold pointers without counting references.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

constexpr uint32_t GP_SLOT_COUNT = 4096;

// Slot numbers, by the names the system gives them.
enum GPSLOT : uint32_t {
  hApplication = 0,
  hSystemM = 1,
  hServices = 2,
  hWinMgr = 3,
  hPaletteMgr = 4,
  hRscMgr = 5,
  hScriptMgr = 6,
  hXPMgr = 7,
  hDocMgr = 8,
  hMenuMgr = 9,
  hIniMgr = 10,
  hMsgQueue = 11,
  hGCurve = 12,
  hMakeMgr = 13,
  hTooltip = 14,
  hPrintMgrM = 15,
  hFontMgr = 16,
  hSessionMgr = 18,
  hInstMgr = 19,
  hPackMgr = 23,
  hCmdMgr = 24,
  hIntFontMgr = 25,
  hImageMgr = 26,
  pAppFlags = 27,
  hLogMgr = 28,
  hTimeMgr = 30,
  hSubscribe = 31,
  hMetadata = 32,
  hTextEdit = 33,
  hAtrMgr = 34,
  hGDrawSvc = 35,
  hFontMgr2 = 36,
  pAppFolder = 37,
  pAppFolderBs = 38,
  hCmdRcvr = 40,
  hToolsMgr = 41,
  hSoundSvc = 42,
  hWireLink = 43,
  hEMAcctMgr = 44,
  hBrowserSvc = 45,
  hCipherBox = 46,
  hEnumMgr = 48,
  hUIStyleMgr = 49,
  hCmdScanExpr = 50,
  pProgramName = 53,
  hCodeTools = 57,
  hSettingsMgr = 59,
  hMacroMgr = 60,
  hDbMasterList = 70,
  hControlList = 71,
  hXPList = 72,
  hCommandList = 73,
  hDocumentList = 74,
  hImageList = 75,
  hIntFontList = 78,
  hIntFaceList = 79,
  hUIStyleList = 80,
  pLiveText = 89,
  hRefList = 90,
  hTextEditPaint = 91,
  hCurAlert = 92,
  hDfltDoc = 93,
  hCurReqPick = 94,
  hTooltipWin = 99,
  hFocusObj = 100,
  hCurCmd = 101,
  hRootCmd = 102,
  hDynEnt = 103,
  hCmdDoc = 104,
  hHoverWin = 110,
  hHoverCtl = 111,
  hActiveWin = 112,
  hCsrWin = 113,
  hCurCanvas = 150,
  hCurDoc = 153,
  hCsrDoc = 200,
  hCsrView = 201,
  hCsrSheet = 202,
  hCsrSheetView = 203,
  hCsrGDraw = 204,
  hCsrGrid = 205,
  ppt3CsrGrid = 206,
  ppt3CsrNoGrid = 207,
  ppt3Csr = 208,
  ppt3CsrRaw = 209,
  hCsrCanvasDoc = 210,
  hCurToolbar = 211,
  hReqMod = 212,
  hEditDoc = 213,
  hCsrEnt = 220,
  hActiveObj = 221,
  hActiveObjDoc = 222,
};

// The core library's pointer to the first slot.
extern TARNC_API IMObject** pgp;

// Answers the table's address and stores it in pgp.
TARNC_API IMObject** GetGPAdr();
// Sets every slot to null; GetGPAdr must have been called once before.
TARNC_API void InitGPPtrs();

// A slot's object as the interface its owner registers, or null when empty.
template <class T = IMObject>
inline T* GPObj(uint32_t slot) noexcept {
  return static_cast<T*>(pgp[slot]);
}
