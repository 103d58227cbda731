// The outcome of an operating-system call: a code to act on and a text to
// show or log ("open /a/b: No such file or directory").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tarnc/Export.h"

namespace vplat {

enum class Err : int32_t {
  kOk = 0,
  kNotFound,         // no such file, folder, key or value
  kExists,           // the target exists already
  kAccessDenied,     // permissions or a read-only file system
  kLocked,           // held by another open that does not share it
  kNotAFolder,       // a path component or the target is not a folder
  kIsAFolder,        // a file was expected
  kNotEmpty,         // the folder still holds entries
  kInvalidArgument,  // bad input from the caller
  kRefused,          // refused for safety; the text says why
  kBadData,          // malformed file contents
  kNoSpace,          // disk full or quota exceeded
  kIoError,
  kFailed,  // any other failure
};

class TARNC_API Status {
 public:
  Status() = default;
  Status(Err err, std::string text, int32_t sysError = 0)
      : m_err(err), m_sysError(sysError), m_text(std::move(text)) {}

  // A failure from errno: the text is "what: <system message>".
  static Status FromErrno(int32_t sysError, std::string_view what);

  bool Ok() const { return m_err == Err::kOk; }
  explicit operator bool() const { return Ok(); }
  Err Code() const { return m_err; }
  int32_t SysError() const { return m_sysError; }  // errno, 0 when none
  const std::string& Text() const { return m_text; }

 private:
  Err m_err = Err::kOk;
  int32_t m_sysError = 0;
  std::string m_text;
};

// The error code for an errno value.
TARNC_API Err ErrFromErrno(int32_t sysError);

}  // namespace vplat
