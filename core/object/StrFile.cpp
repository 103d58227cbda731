// Strings read from and saved to text files.
#include "object/StrImpl.h"
#include "services/svc/SvcFilesImpl.h"

bool CStr::OnSaveFile(const char16_t* path) { return svc::WriteTextFile(path, this); }

IStr* MakeStrFile(const char16_t* path) { return svc::ReadTextFile(path); }
