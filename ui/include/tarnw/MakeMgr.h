// The control factory (slot hMakeMgr): turns template text into trees of
// controls. Every control kind registers one template factory under its
// keyword; a template is read line by line and each line goes to the
// factory of its first word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_MakeFromTemplate = 0x10FC,  // MSGS_MakeFromTemplate*: the first object made, or null
  MSG_MakeRegister = 0x10FD,      // MSGS_MakeRegister*: the kind id given, or 0 when refused
};

// A template factory reads its fields from the cursor (just behind the
// keyword and its stop character), moves the cursor past them, makes its
// object under the control in the parent slot (dialogs and windows without
// parent) and answers it, or null when a field is missing or malformed.
using TPLFACTORY = IControl* (*)(const char16_t** cursor, IControl** parent);

struct MSGS_MakeFromTemplate {
  IControl* parent;
  const char16_t* text;
};
static_assert(sizeof(MSGS_MakeFromTemplate) == 16 && offsetof(MSGS_MakeFromTemplate, text) == 8);

struct MSGS_MakeRegister {
  uint32_t kind;  // 0x1000 plus the kind number; 0 takes the next free one
  const char16_t* keyword;
  TPLFACTORY factory;
};
static_assert(sizeof(MSGS_MakeRegister) == 24 && offsetof(MSGS_MakeRegister, keyword) == 8 &&
              offsetof(MSGS_MakeRegister, factory) == 16);

// Template limits: a line holds at most 4095 units, and "{" nests 63 levels
// below the given parent. Templates that go beyond are refused.
constexpr uint32_t MAKE_MAX_LINE = 4095;
constexpr uint32_t MAKE_PARENT_SLOTS = 64;
// Kind ids run from 0x1000; those given out for kind 0 start at 0x1100.
constexpr uint32_t MAKE_KIND_BASE = 0x1000;
constexpr uint32_t MAKE_KIND_FREE = 0x1100;
constexpr uint32_t MAKE_KIND_LIMIT = 0x10000;  // kind ids stay below

// Creates the control factory, registers it in slot hMakeMgr and registers
// the framework's own keywords; answers it with one reference, or null.
TARNW_API IMObject* MakeMakeMgr();

// Helpers for template factories. The control line after its keyword begins
// with the id and the location; both must be there.
TARNW_API bool MakeScanHead(const char16_t** cursor, int32_t* id, CTRLLOC* loc);
// The template factory of a kind whose line is the head alone: reads it and
// answers make(parent, id, &loc) as a control. The cursor moves past the
// line only when the control was made.
template <class MakeFn>
IControl* MakeFromHead(const char16_t** cursor, IControl** parent, MakeFn make) {
  if (!cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  IControl* c = make(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc);
  if (c) *cursor = p;
  return c;
}
// Reads the flag token and answers bit i set for each words[i] that the
// token begins with (letters compared without regard to case). A missing
// token sets nothing.
TARNW_API uint32_t MakeScanFlags(const char16_t** cursor, const char16_t* const* words, uint32_t count);
// The flags every control kind shares: "ENDDLG" and "DEFAULT".
enum : uint32_t {
  MAKE_FLAG_ENDDLG = 1,
  MAKE_FLAG_DEFAULT = 2,
};
TARNW_API void MakeApplyFlags(IControl* ctl, uint32_t flags);
