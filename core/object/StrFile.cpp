// Strings read from and saved to text files.
#include "ArrayFiles.h"
#include "Str.h"

bool CStr::OnSaveFile(const char16_t* path) { return SvcWriteTextFile(path, this); }

IStr* MakeStrFile(const char16_t* path) { return SvcReadTextFile(path); }
