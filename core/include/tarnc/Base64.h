// Base64 (the standard alphabet, '=' padding) for bytes carried in text.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IArray;
class IStr;

// A new byte array holding the Base64 text of the bytes in lines of 72
// characters, each ended by CR LF, then one zero byte that the count
// includes. Null when no memory was left.
TARNC_API IArray* MakeArrayToBase64(const uint8_t* data, uint32_t len);
// A new byte array holding the bytes decoded from len characters of text.
// Blanks, tabs, CR and LF are skipped and the first '=' ends the text. Null
// when the text holds any other character outside the alphabet.
TARNC_API IArray* MakeArrayFromBase64(const uint8_t* text, uint32_t len);
// A new string holding the Base64 text of the bytes, lines as above.
TARNC_API IStr* MakeStrBase64(const uint8_t* data, uint32_t len);
