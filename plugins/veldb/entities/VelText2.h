// The single-line text: one text record (style and position), the text and
// a font, drawn by the engine's text primitive. A text without characters
// is neither kept in a drawing nor written to a file.
#pragma once

#include <cstdint>
#include <string>

#include "entities/VelTextStyle.h"
#include "file/FileFormat.h"

namespace veldb {

inline constexpr uint32_t kRecText2 = 5;

struct Text2 {
  TSTY style;  // height 0.2, stretch 1, spacing 1.5, justification 0
  GPOINT2D origin{0.0, 0.0};
  std::u16string text;
  uint32_t font = 0;

  // kDropped for a body that holds no text; the object is left unchanged
  // unless the body was read whole.
  BodyRead ReadBody(CBDScan& c, uint32_t version);
  // -1: an empty text is left out of the file. The writer writes nothing
  // for it and changes nothing.
  int64_t BodySize(uint32_t version) const;
  void WriteBody(RecWriter& w, uint32_t version) const;

  GTEXT2D Rec() const { return MakeTextRec(style, origin.x, origin.y); }
};

// The style fields of the single-line text and the text field, float32 on
// file, the line spacing in percent below version 40.
void ReadTextStyleFields(CBDScan& c, uint32_t version, TSTY* st, uint32_t* font);
void WriteTextStyleFields(RecWriter& w, uint32_t version, const TSTY& st, uint32_t font);
// The same fields stored at p; answers the byte after them.
uint8_t* StoreTextStyleFields(uint8_t* p, uint32_t version, const TSTY& st, uint32_t font);
inline constexpr uint32_t kTextStyleFieldsSize = 23;

}  // namespace veldb
