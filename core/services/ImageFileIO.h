// Path and file helpers of the image files, standing in for the services
// object's extension lookup and whole-file messages until the image code can
// send those. Paths are UTF-16; a '\' is read as '/'. Path macros are not
// expanded here.
#pragma once

#include <cstdint>
#include <cstdlib>

// The last '.' of the file-name part, or the terminating zero when that part
// has none; when the path ends with a separator the whole path is searched.
const char16_t* ImgFindExt(const char16_t* path);

// A whole file in one block from the heap.
struct ImgFileBlock {
  uint8_t* data = nullptr;
  uint32_t size = 0;

  ImgFileBlock() = default;
  ImgFileBlock(const ImgFileBlock&) = delete;
  ImgFileBlock& operator=(const ImgFileBlock&) = delete;
  ~ImgFileBlock() { std::free(data); }
};

// Reads a regular file of at most 4 GiB - 1 bytes; false when it can't.
bool ImgReadFile(const char16_t* path, ImgFileBlock* out);

// Saves size bytes as the file: a temporary file in the same folder, flushed
// and renamed over the target; false (and the target untouched) when any step
// fails.
bool ImgWriteFile(const char16_t* path, const void* data, uint32_t size);
