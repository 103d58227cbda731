// The system object (slot hSystemM): it creates the core managers in a fixed
// order, registers them in the global pointer table, and at shut-down tells
// the higher layers, releases the managers in a fixed order and ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_SysGetVersion = MSGC_SYS | 0x00,
  MSG_SysQuit = MSGC_SYS | 0x01,
  MSG_SysShutdown = MSGC_SYS | 0x02,  // sent to the higher layers at shut-down
  MSG_SysGetTime = MSGC_SYS | 0x03,
  MSG_SysGetTzBias = MSGC_SYS | 0x04,
  MSG_SysIsShuttingDown = MSGC_SYS | 0x05,
  MSG_SysGetMainThread = MSGC_SYS | 0x07,
  MSG_SysGetMainThreadId = MSGC_SYS | 0x08,
  MSG_SysInitPaths = MSGC_SYS | 0x09,
  MSG_SysWakeMainQueue = MSGC_SYS | 0x0A,  // answered by the window manager: wake the main loop
  MSG_SysAlloc = MSGC_SYS | 0x0B,
  MSG_SysRealloc = MSGC_SYS | 0x0C,
  MSG_SysFree = MSGC_SYS | 0x0D,
  MSG_SysMemStatus = MSGC_SYS | 0x0E,
  MSG_SysSetTimer = MSGC_SYS | 0x0F,
  MSG_SysKillTimer = MSGC_SYS | 0x10,
  MSG_SysGetTimerPeriod = MSGC_SYS | 0x11,
  MSG_SysGetEnv = MSGC_SYS | 0x13,
  MSG_SysConPutChar = MSGC_SYS | 0x14,
  MSG_SysConGetChar = MSGC_SYS | 0x15,
  MSG_SysConPrint = MSGC_SYS | 0x16,
  MSG_SysConGetLine = MSGC_SYS | 0x17,
  MSG_SysShiftDown = MSGC_SYS | 0x18,
  MSG_SysCtrlDown = MSGC_SYS | 0x19,
  MSG_SysAltDown = MSGC_SYS | 0x1A,
  MSG_SysKeyDown = MSGC_SYS | 0x1B,
  MSG_SysGetThread = MSGC_SYS | 0x1C,
  MSG_SysIsMainThread = MSGC_SYS | 0x1D,
  MSG_SysFileExists = MSGC_SYS | 0x1E,
  MSG_SysDeleteFile = MSGC_SYS | 0x1F,
  MSG_SysGetFileSize = MSGC_SYS | 0x20,
  MSG_SysIsReadOnly = MSGC_SYS | 0x21,
  MSG_SysOpenFile = MSGC_SYS | 0x22,
  MSG_SysOpenFileRead = MSGC_SYS | 0x23,
  MSG_SysCreateFile = MSGC_SYS | 0x24,
  MSG_SysReadFile = MSGC_SYS | 0x25,
  MSG_SysWriteFile = MSGC_SYS | 0x26,
  MSG_SysSeekFile = MSGC_SYS | 0x27,
  MSG_SysCloseFile = MSGC_SYS | 0x28,
  MSG_SysGetFileTime = MSGC_SYS | 0x29,
  MSG_SysSetFileTime = MSGC_SYS | 0x2A,
  MSG_SysMoveFile = MSGC_SYS | 0x2D,
  MSG_SysTempFileName = MSGC_SYS | 0x2E,
  MSG_SysGetCurDir = MSGC_SYS | 0x32,
  MSG_SysSetCurDir = MSGC_SYS | 0x33,
  MSG_SysMakeDir = MSGC_SYS | 0x34,
  MSG_SysRemoveDir = MSGC_SYS | 0x35,
  MSG_SysEnumFiles = MSGC_SYS | 0x36,
  MSG_SysIsDir = MSGC_SYS | 0x37,
  MSG_SysEnumDrives = MSGC_SYS | 0x38,
  MSG_SysOnDrive = MSGC_SYS | 0x39,  // sent by MSG_SysEnumDrives to its receiver
  MSG_SysOnFile = MSGC_SYS | 0x3A,   // what a caller of MSG_SysEnumFiles usually has it send
  MSG_SysBroadcastUpdateCheck = MSGC_SYS | 0x46,
  MSG_SysStartUpdateCheck = MSGC_SYS | 0x47,  // answered by the application and the controls
  MSG_SysSetInputCharset = MSGC_SYS | 0x48,
  MSG_SysGetComputerName = MSGC_SYS | 0x49,
  MSG_SysRunQueue = MSGC_SYS | 0x4A,
  MSG_SysStopQueue = MSGC_SYS | 0x4B,
  MSG_SysLoadLibrary = MSGC_SYS | 0x51,
  MSG_SysFreeLibrary = MSGC_SYS | 0x52,
  MSG_SysRunProcess = MSGC_SYS | 0x53,
  MSG_SysGetIPv4 = MSGC_SYS | 0x55,
  MSG_SysGetUserInfo = MSGC_SYS | 0x56,
  MSG_SysGetArgv = MSGC_SYS | 0x57,
  MSG_SysGetMacAddrs = MSGC_SYS | 0x58,
  MSG_SysGetNamedPath = MSGC_SYS | 0x59,
  MSG_SysGetVersionText = MSGC_SYS | 0x5A,  // answered by the application: its version, wide
  MSG_SysGetBuildDate = MSGC_SYS | 0x5B,    // answered by the application: its build date, 8-bit
  MSG_SysDumpPaths = MSGC_SYS | 0x5C,
  MSG_SysGetCmdLine = MSGC_SYS | 0x5D,
  MSG_SysGetProgramName = MSGC_SYS | 0x5E,  // answered by the application: its name, wide
  MSG_SysRegKeyExists = MSGC_SYS | 0x64,
  MSG_SysRegRead = MSGC_SYS | 0x65,
  MSG_SysRegWrite = MSGC_SYS | 0x66,
  MSG_SysRegDelete = MSGC_SYS | 0x67,
  MSG_SysGetInstance = MSGC_SYS | 0x68,
  MSG_SysPerfCounter = MSGC_SYS | 0xBF,
  MSG_SysPerfFrequency = MSGC_SYS | 0xC0,
  MSG_SysStartStopwatch = MSGC_SYS | 0xC1,
  MSG_SysReadStopwatch = MSGC_SYS | 0xC2,
  MSG_SysSetStartState = MSGC_SYS | 0xE7,
  MSG_SysGetStartState = MSGC_SYS | 0xE8,
  MSG_SysShutdownNow = MSGC_SYS | 0xE9,
  MSG_SysTestProductFlags = MSGC_SYS | 0xEA,
  MSG_SysShutdownLib = MSGC_SYS | 0xEB,
};

// Fixed sizes of the system object's text buffers, terminator included.
// Paths are refused rather than cut when they do not fit.
constexpr uint32_t SYS_MAX_PATH = 260;
constexpr uint32_t SYS_MAX_ENV = 32767;

// A file handle of the file messages: answered as the pointer-sized value,
// SYS_BADFILE when the file could not be opened.
constexpr intptr_t SYS_BADFILE = -1;

// Kinds of MSG_SysOnDrive.
enum : int32_t {
  SYS_DRIVE_OTHER = 0,
  SYS_DRIVE_REMOVABLE = 1,
  SYS_DRIVE_FIXED = 2,
  SYS_DRIVE_CDROM = 3,
  SYS_DRIVE_REMOTE = 4,
};

// Flags of the MSG_SysEnumFiles callback record.
enum : uint32_t {
  SYS_ENUM_SYSTEM = 0x1,
  SYS_ENUM_HIDDEN = 0x2,
  SYS_ENUM_FOLDER = 0x4,  // entering a folder
  SYS_ENUM_FILE = 0x8,    // a file that matches the masks
  SYS_ENUM_READONLY = 0x10,
  SYS_ENUM_LEAVE = 0x20,  // leaving a folder
};

// Argument records.
struct MSGS_SysRealloc {
  void* block;
  uint32_t size;
};
// Filled by MSG_SysMemStatus.
struct SYSMEMSTATUS {
  uint32_t length;  // 0x7F
  uint32_t load;    // percent
  uint64_t totalPhys;
  uint64_t availPhys;
  uint64_t totalPageFile;
  uint64_t availPageFile;
  uint64_t totalVirtual;
  uint64_t availVirtual;
};
struct MSGS_SysGetUserInfo {
  char16_t* name;     // SYS_MAX_PATH units
  char16_t* company;  // SYS_MAX_PATH units
};
struct MSGS_SysGetMacAddrs {
  uint8_t* buffer;
  int32_t size;
};
struct MSGS_SysGetNamedPath {
  const char16_t* name;
  char16_t* out;  // SYS_MAX_PATH units, or null
};
struct MSGS_SysConGetLine {
  char16_t* buffer;
  uint32_t capacity;  // units, terminator included
};
struct MSGS_SysCreateFile {
  const char16_t* path;
};
// MSG_SysReadFile and MSG_SysWriteFile.
struct MSGS_SysFileIO {
  intptr_t file;
  void* buffer;
  int32_t count;
};
struct MSGS_SysSeekFile {
  intptr_t file;
  int32_t offset;
  int32_t origin;  // 1 from the current position, 2 from the end, else from the start
};
// MSG_SysGetFileTime and MSG_SysSetFileTime: the last-write time in 100-ns
// ticks since 1601-01-01 UTC.
struct MSGS_SysFileTime {
  const char16_t* path;
  int64_t* time;
};
struct MSGS_SysMoveFile {
  const char16_t* from;
  const char16_t* to;
};
struct MSGS_SysEnumFiles {
  IMObject* receiver;
  MSGID msg;
  const char16_t* folder;
  const char16_t* masks;  // separated by ';'
  uint32_t recurse;
  int32_t depth;
};
// What the receiver of MSG_SysEnumFiles gets with its message.
struct MSGS_SysOnFile {
  const char16_t* path;
  uint32_t flags;  // SYS_ENUM_ bits
  int32_t depth;
};
struct MSGS_SysOnDrive {
  const char16_t* root;
  int32_t kind;  // SYS_DRIVE_
};
struct MSGS_SysRunProcess {
  const char16_t* program;
  const char16_t* args;  // split like a command line; null for none
  uint32_t wait;
};
// Registry roots are the values of vplat::RegRoot, types those of vplat::RegType.
struct MSGS_SysRegKey {
  uintptr_t root;
  const char16_t* subkey;
};
struct MSGS_SysRegRead {
  uintptr_t root;
  const char16_t* subkey;
  const char16_t* name;
  void* data;      // null asks only for the size
  uint32_t* size;  // in: the room at data in bytes; out: the value's size
  uint32_t* type;  // out, may be null
};
struct MSGS_SysRegWrite {
  uintptr_t root;
  const char16_t* subkey;
  const char16_t* name;
  const void* data;
  uint32_t size;  // ignored for the text types: the text's length
  uint32_t type;
};
struct MSGS_SysRegDelete {
  uintptr_t root;
  const char16_t* subkey;
  const char16_t* name;
};
struct MSGS_SysSetTimer {
  IMObject* target;
  MSGID msg;
  double period;  // seconds
  uint32_t periodic;
  void* arg;
};

static_assert(sizeof(MSGS_SysRealloc) == 16 && offsetof(MSGS_SysRealloc, size) == 8);
static_assert(sizeof(SYSMEMSTATUS) == 56 && offsetof(SYSMEMSTATUS, load) == 4 &&
              offsetof(SYSMEMSTATUS, totalPhys) == 8 && offsetof(SYSMEMSTATUS, availVirtual) == 48);
static_assert(sizeof(MSGS_SysGetUserInfo) == 16 && offsetof(MSGS_SysGetUserInfo, company) == 8);
static_assert(sizeof(MSGS_SysGetMacAddrs) == 16 && offsetof(MSGS_SysGetMacAddrs, size) == 8);
static_assert(sizeof(MSGS_SysGetNamedPath) == 16 && offsetof(MSGS_SysGetNamedPath, out) == 8);
static_assert(sizeof(MSGS_SysConGetLine) == 16 && offsetof(MSGS_SysConGetLine, capacity) == 8);
static_assert(sizeof(MSGS_SysCreateFile) == 8);
static_assert(sizeof(MSGS_SysFileIO) == 24 && offsetof(MSGS_SysFileIO, buffer) == 8 &&
              offsetof(MSGS_SysFileIO, count) == 16);
static_assert(sizeof(MSGS_SysSeekFile) == 16 && offsetof(MSGS_SysSeekFile, offset) == 8 &&
              offsetof(MSGS_SysSeekFile, origin) == 12);
static_assert(sizeof(MSGS_SysFileTime) == 16 && offsetof(MSGS_SysFileTime, time) == 8);
static_assert(sizeof(MSGS_SysMoveFile) == 16 && offsetof(MSGS_SysMoveFile, to) == 8);
static_assert(sizeof(MSGS_SysEnumFiles) == 40 && offsetof(MSGS_SysEnumFiles, msg) == 8 &&
              offsetof(MSGS_SysEnumFiles, folder) == 16 && offsetof(MSGS_SysEnumFiles, masks) == 24 &&
              offsetof(MSGS_SysEnumFiles, recurse) == 32 && offsetof(MSGS_SysEnumFiles, depth) == 36);
static_assert(sizeof(MSGS_SysOnFile) == 16 && offsetof(MSGS_SysOnFile, flags) == 8 &&
              offsetof(MSGS_SysOnFile, depth) == 12);
static_assert(sizeof(MSGS_SysOnDrive) == 16 && offsetof(MSGS_SysOnDrive, kind) == 8);
static_assert(sizeof(MSGS_SysRunProcess) == 24 && offsetof(MSGS_SysRunProcess, args) == 8 &&
              offsetof(MSGS_SysRunProcess, wait) == 16);
static_assert(sizeof(MSGS_SysRegKey) == 16 && offsetof(MSGS_SysRegKey, subkey) == 8);
static_assert(sizeof(MSGS_SysRegRead) == 48 && offsetof(MSGS_SysRegRead, name) == 16 &&
              offsetof(MSGS_SysRegRead, data) == 24 && offsetof(MSGS_SysRegRead, size) == 32 &&
              offsetof(MSGS_SysRegRead, type) == 40);
static_assert(sizeof(MSGS_SysRegWrite) == 40 && offsetof(MSGS_SysRegWrite, data) == 24 &&
              offsetof(MSGS_SysRegWrite, size) == 32 && offsetof(MSGS_SysRegWrite, type) == 36);
static_assert(sizeof(MSGS_SysRegDelete) == 24 && offsetof(MSGS_SysRegDelete, name) == 16);
static_assert(sizeof(MSGS_SysSetTimer) == 40 && offsetof(MSGS_SysSetTimer, msg) == 8 &&
              offsetof(MSGS_SysSetTimer, period) == 16 && offsetof(MSGS_SysSetTimer, periodic) == 24 &&
              offsetof(MSGS_SysSetTimer, arg) == 32);

// The system object's interface; its behaviour is all in Msg. It is the one
// door to the operating system: files, folders, processes, modules, the
// registry store, timers and the named paths. Paths are used as given (the
// caller expands macros) unless a message says otherwise; a backslash in them
// is read as '/'. Ids of the log block (MSGC_LOG) are handed unchanged to the
// log manager (slot hLogMgr), so every part logs by sending to hSystemM.
class ISystem : public IMObject {};

// Creates the system object for a window program and answers it with a count
// of 1 (it is also in slot hSystemM); null only when it can't be allocated.
// hInstance is the module the pack manager reads resources from.
TARNC_API ISystem* MakeCSystemM(void* hInstance);
// The same for a console program: no instance, and no quit request at the end.
TARNC_API ISystem* InitConApp();

// The main loop's quit request. The system object's destruction posts it
// (code 0) when it holds an instance; the loop takes it and ends.
TARNC_API void SysPostQuit(int32_t code);
// Answers whether a quit was posted since the last call and clears it.
TARNC_API bool SysTakeQuit(int32_t* pCode);
