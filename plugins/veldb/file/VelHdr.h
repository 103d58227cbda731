// The drawing header: the table block of kind 0, one per document and first
// among a drawing file's records. It keeps the current drawing colours, the
// object-id counter, the drawing-tool switches, the tracking mode, the
// current sheet, the default arrowhead, the background fill style and the
// values a file carries for other parts of the system, which it writes back
// as read.
//
// This class holds the header's state and its record; the document routes
// the header's messages to it.
#pragma once

#include <array>
#include <cstdint>

#include "file/EntHeader.h"

namespace veldb {

struct ArrowDefs {  // the default arrowhead
  float length = 0.18f;
  float width = 0.08f;
  int32_t type = 0;
};
static_assert(sizeof(ArrowDefs) == 12);

struct ShadowRec {  // a drop shadow's settings
  int32_t depth;
  float fade;
  int32_t offsetMode;
  uint32_t startAlpha;
};
static_assert(sizeof(ShadowRec) == 16);

// Bits of the switch word.
enum HdrSwitch : uint32_t {
  kHdrGridShown = 0x1,
  kHdrSnapOn = 0x2,
  kHdrBit2 = 0x4,
  kHdrOrthoOn = 0x8,
  kHdrAttachOn = 0x10,
  kHdrDepthOn = 0x40,
  kHdrSheetSolo = 0x80,
};

// Colour roles.
enum HdrRole : int32_t {
  kRoleLine = 0,
  kRoleFill = 1,
  kRole2 = 2,
  kRoleText = 3,
  kRoleBackground = 4,
  kRoleLineAndFill = 5,
  kRole6 = 6,
};

class CVelHdr {
 public:
  static constexpr uint32_t kFieldsSize = 498;    // the body's fields
  static constexpr uint32_t kNewBodySize = 506;   // the body of a new header
  static constexpr uint32_t kOldFieldsSize = 57;  // the body below version 25
  static constexpr uint32_t kReassignedCounter = 999;

  // Reads the header record (a cursor over the whole record). idsKept false
  // (a 128-byte header whose byte 49 is 0) restarts the counter at 999. A
  // record too short for its fields is damaged: false, nothing changed.
  bool ReadRecord(CBDScan& rec, uint32_t version, bool idsKept);
  // Appends the record for a version; legacyOption is the session's
  // legacy-colour option.
  void WriteRecord(RecWriter& w, uint32_t version, bool legacyOption) const;
  uint32_t BodySize() const { return m_bodySize < kFieldsSize ? kFieldsSize : m_bodySize; }
  uint32_t FrameSize(uint32_t version) const { return BlockFrameSize(version, 0); }

  // Colours by role: 0 line, 1 fill, 2, 3 text, 4 background (with alpha
  // 0xFF), 6; 0 for other roles. Setting role 5 sets line and fill.
  uint32_t GetColor(int32_t role) const;
  void SetColor(int32_t role, uint32_t colour);

  // Converts a colour read from a file while the legacy-colour flag is set;
  // answers the flag.
  bool ConvertColor(uint32_t* colour, const LegacySysColors& sys = {}) const;
  // A colour as written for a version (legacyOption: the session's option).
  static uint32_t WriteColor(uint32_t colour, uint32_t version, bool legacyOption);

  // The object-id counter: AssignId answers counter + 1 and keeps it.
  uint32_t AssignId() { return ++m_counter; }
  uint32_t RaiseIdCounter(uint32_t id) {
    if (id > m_counter) m_counter = id;
    return m_counter;
  }
  uint32_t Counter() const { return m_counter; }
  uint32_t IdOffset() const { return m_idOffset; }

  bool GetSwitch(uint32_t bit) const { return (m_switches & bit) != 0; }
  void SetSwitch(uint32_t bit, bool on) { m_switches = on ? (m_switches | bit) : (m_switches & ~bit); }
  uint32_t Switches() const { return m_switches; }

  // Tracking modes 0 None, 1 Absolute, 2 Relative, 3 Polar, 4 Spherical,
  // stored as (mode + 4) mod 5. A stored byte above 4 (a damaged file)
  // answers Absolute, the default.
  int32_t GetToolMode() const { return m_trackingMode > 4 ? 1 : (m_trackingMode + 1) % 5; }
  void SetToolMode(int32_t mode);

  // The default arrowhead; a stored length of 0 first takes the defaults.
  const ArrowDefs* GetArrowDefs();
  const ShadowRec* GetShadow(bool printing) const { return printing ? &m_printShadow : &m_screenShadow; }

  uint32_t GetLineWeight() const { return m_defaultPen; }
  void SetLineWeight(uint32_t pen) { m_defaultPen = pen; }
  uint32_t GetBkFStyle() const { return m_bkFillStyle; }
  void SetBkFStyle(uint32_t id) { m_bkFillStyle = id; }
  uint32_t GetCurSheetId() const { return m_curSheet; }
  void SetCurSheetId(uint32_t id) { m_curSheet = id; }
  bool LegacyColorFlag() const { return m_legacyColors != 0; }
  uint8_t Revision() const { return m_revision; }

 private:
  bool ReadCurrentBody(CBDScan& body, uint32_t version, bool idsKept);
  bool ReadOldestBody(CBDScan& body);

  // The frame as read.
  uint32_t m_length = 512;
  uint16_t m_type = 0;
  uint16_t m_kind = 0;
  uint32_t m_bodySize = kNewBodySize;
  uint8_t m_revision = 6;
  uint8_t m_fileVersion = 0;
  uint32_t m_lineColor = 0xFF000000;
  uint32_t m_bkColor = 194;  // a palette reference until the document resolves it
  uint32_t m_textColor = 0xFF000000;
  uint32_t m_color2 = 0xFFFFFFFF;
  uint32_t m_color6 = 0xFFFF00FF;
  std::array<float, 17> m_floats1{};
  uint32_t m_switches = kHdrGridShown | kHdrSnapOn | kHdrSheetSolo;
  uint32_t m_counter = 0;
  double m_double = 1.0;
  std::array<uint8_t, 5> m_bytes5{0, 0, 5, 4, 0};
  uint32_t m_fillColor = 0;
  uint32_t m_kept1 = 0;
  std::array<uint8_t, 2> m_bytes2{8, 5};
  uint8_t m_trackingMode = 0;
  std::array<uint8_t, 21> m_bytes21{};
  std::array<float, 13> m_floats2{0.15f,        0.2f,         0.25f, 0.5f,  0.0f, 0.00784015f, 0.011811023f,
                                  0.019685039f, 0.027559053f, 0.1f,  0.25f, 0.5f, 1.0f};
  ArrowDefs m_arrow;
  uint8_t m_arrowByte = 0;
  uint32_t m_kept2 = 0x40C00000;  // the bits of 6.0f
  uint32_t m_bkFillStyle = 0;
  uint32_t m_defaultPen = 0;
  uint32_t m_curSheet = 0;
  std::array<uint8_t, 8> m_kept8{};
  std::array<uint8_t, 269> m_kept269{};
  uint8_t m_legacyColors = 1;
  uint32_t m_idOffset = 0;
  ShadowRec m_screenShadow{8, 0.64f, 0, 0x90};
  ShadowRec m_printShadow{32, 0.97f, 0, 0x20};
};

}  // namespace veldb
