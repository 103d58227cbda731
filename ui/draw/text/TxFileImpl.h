// Reading a text file into a buffer and saving a buffer's text.
//
// Files are 8-bit (one byte per code unit) or UTF-16 with a byte-order mark;
// a save writes UTF-16 little-endian with its mark only when a code unit
// does not fit one byte. Cells get the code unit in bytes 0-1 and, where
// the cell holds one, the text colour in bytes 4-7; other bytes are zero.
#pragma once

#include <string>

#include "tarnc/PlatFiles.h"
#include "tarnw/TextBfr.h"

enum class TxLineEnds { kCrLf, kLf };

// Replaces the buffer's cells with the file's text, line ends read as line
// feeds. The file's size is taken first: a file whose text the buffer
// cannot hold, or a UTF-16 file of an odd size, is refused with the buffer
// unchanged.
vplat::Status TxLoadFile(ITxBfr* bfr, const std::string& path);

// Saves the text through the atomic save, each line feed written as the
// line end given.
vplat::Status TxSaveFile(ITxBfr* bfr, const std::string& path, TxLineEnds ends);
