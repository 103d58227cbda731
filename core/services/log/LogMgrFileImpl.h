// The log file of the log manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnc/Platform.h"

class IStr;

// Opened once and then appended to, so that an entry costs the same however
// long the run has been. After each entry the file holds the whole log:
// 8-bit while every unit fits a byte, else UTF-16 little-endian after the
// mark FF FE (the switch rewrites the file once). A write that fails is
// made good by rewriting the whole log at the next entry.
class CLogMgrFile {
 public:
  explicit CLogMgrFile(std::string path) : m_path(std::move(path)) {}

  // Adds the entry; whole is the log that ends with it.
  void Append(IStr* whole, const char16_t* entry, uint32_t length);

 private:
  // The file itself, never a link in its place, made private to the user.
  bool Open();
  bool Rewrite(const char16_t* text, uint32_t length);
  bool Write(const char16_t* text, uint32_t length);

  std::string m_path;
  vplat::File m_file;
  bool m_wide = false;
  bool m_synced = false;  // the file holds the whole log
  std::vector<uint8_t> m_bytes;
};
