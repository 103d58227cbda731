/*
 * Turns errno values into the platform layer's Status: the number picks an Err category, and the
 * text joins what failed with the system's own message.
 */
#include <cerrno>
#include <cstring>

#include "tarnc/PlatStatus.h"

namespace vplat {

Err ErrFromErrno(int32_t sysError) {
  switch (sysError) {
    case 0:
      return Err::kOk;
    case ENOENT:
      return Err::kNotFound;
    case EEXIST:
      return Err::kExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return Err::kAccessDenied;
    // On Linux EAGAIN is the same number, so it lands here too.
    case EWOULDBLOCK:
      return Err::kLocked;
    case ENOTDIR:
      return Err::kNotAFolder;
    case EISDIR:
      return Err::kIsAFolder;
    case ENOTEMPTY:
      return Err::kNotEmpty;
    case EINVAL:
    case ENAMETOOLONG:
    case EBADF:
      return Err::kInvalidArgument;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Err::kNoSpace;
    case EIO:
      return Err::kIoError;
    default:
      return Err::kFailed;
  }
}

Status Status::FromErrno(int32_t sysError, std::string_view what) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* message = strerror_r(sysError, buffer, sizeof(buffer));
  std::string text(what);
  text += ": ";
  text += message;
  Err err = ErrFromErrno(sysError);
  // An errno of 0 maps to kOk, yet the caller is reporting a failure, so kFailed takes its place.
  return Status(err == Err::kOk ? Err::kFailed : err, std::move(text), sysError);
}

}  // namespace vplat
