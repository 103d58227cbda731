// The services object's whole-file, text-file and UTF-8 helpers as
// functions, for the object's handlers and for the string, array, stream and
// image code of the core library, which must work with slot 2 empty too.
//
// Paths: every function expands its path first. The expansion is asked of
// the services object `by` when given, else of the one in slot 2
// (hServices), else done by the path rules alone (no base path). A path that
// expands to nothing, does not fit, or holds a lone surrogate names no file.
#pragma once

#include <cstdint>
#include <string>

#include "tarnc/PlatFiles.h"
#include "tarnc/Svc.h"

class IArray;
class IStr;

namespace svc {

// Zero bytes after the data of a file block: two terminate a text in either
// form, and one more keeps a UTF-16 text of odd length terminated.
constexpr uint32_t kFileBlockPad = 3;

// The path expanded into out (SVC_MAX_PATH units); false when it names no file.
bool ExpandFilePath(const char16_t* path, char16_t* out, IMObject* by = nullptr);
// A full UTF-16 path as the operating system takes it (UTF-8); false for an
// empty path or one with a lone surrogate, which would name another file.
bool OsPath(const char16_t* path, std::string* out);
// The same after expansion.
bool OsFilePath(const char16_t* path, std::string* out, IMObject* by = nullptr);

// The size of a regular file (low 32 bits), 0 when there is none.
uint32_t FileSize(const char16_t* path, IMObject* by = nullptr);
// True when the path names a regular file that can be opened for reading
// and holds no bytes.
bool IsEmptyFile(const char16_t* path, IMObject* by = nullptr);

// Reads a whole file into a new file block (see Svc.h). A missing, empty or
// unreadable file, or one of 4 GiB or more, answers false with *data null.
bool ReadFile(const char16_t* path, uint8_t** data, uint32_t* size, IMObject* by = nullptr);
void FreeFileBlock(void* block);
// Saves size bytes as the file through the atomic save; false (and the old
// file untouched) when any step fails. A file the save creates under
// "%UserAppData" is private to the user (0600) unless the options say
// otherwise.
bool WriteFile(const char16_t* path, const void* data, uint32_t size, IMObject* by = nullptr,
               const vplat::SaveOptions& options = {});
bool CopyFile(const char16_t* from, const char16_t* to, IMObject* by = nullptr);

// A file block that frees itself.
class FileBlock {
 public:
  FileBlock() = default;
  ~FileBlock() { FreeFileBlock(m_data); }
  FileBlock(const FileBlock&) = delete;
  FileBlock& operator=(const FileBlock&) = delete;

  // Reads the file as ReadFile does, dropping what was held before.
  bool Read(const char16_t* path, IMObject* by = nullptr) {
    FreeFileBlock(m_data);
    m_size = 0;
    return ReadFile(path, &m_data, &m_size, by);
  }
  const uint8_t* data() const { return m_data; }
  uint32_t size() const { return m_size; }

 private:
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
};

// A new string from text bytes by the byte-order-mark rules. The sized form
// keeps every unit (zero units too; an odd last byte of UTF-16 is dropped);
// the terminated form ends at the first zero unit (UTF-16) or zero byte.
// Null only when memory runs out.
IStr* TextToStr(const uint8_t* text, uint32_t size);
IStr* TextToStr(const uint8_t* text);
IStr* ReadTextFile(const char16_t* path, IMObject* by = nullptr);
bool WriteTextFile(const char16_t* path, IStr* text, IMObject* by = nullptr,
                   const vplat::SaveOptions& options = {});

// UTF-8. A decoder stops at an ill-formed or cut sequence and keeps what it
// converted before; an encoder never cuts a character.
IArray* StrToUtf8(IStr* text);
IStr* Utf8ToStr(const uint8_t* utf8, uint32_t count);
IStr* Utf8ArrayToStr(IArray* bytes);
uint32_t ToUtf8Buf(const char16_t* text, char* out, uint32_t outSize);
uint32_t FromUtf8Buf(const char* utf8, char16_t* out, uint32_t outSize);

// Appends a dump of count bytes to out (see the services object's hex dump).
void HexDump(IStr* out, const uint8_t* data, int32_t count, int32_t address, int32_t group);

}  // namespace svc
