/*
 * Recognises keywords one character at a time. Words are hung into a ternary search tree: lower
 * and higher lead to other characters for the same position, next to the following position. A
 * lookup is a reset, then one feed per character, then a feed of 0, which answers the word's
 * class. Nodes are linked by index, so the array may move between calls as long as m_pData is read
 * again. The tree is not rebalanced, so the order in which words are added shapes it.
 */
#include <algorithm>
#include <new>

#include "services/sourcetools/FastKeywordImpl.h"

namespace {

// Nodes are reserved this many at a time before an add, so that the node
// data never moves while a word is being hung into the tree.
constexpr uint32_t kAddRoom = 65536;
// Used when the caller passes 0 as the growth step.
constexpr uint32_t kDefaultGrowBy = 4096;
constexpr uint32_t kMaxNodes = 0x7FFFFFFF;  // links are signed 32-bit

// cls is what a lookup of the word answers. The members stand in the opposite order to those of
// MSGS_FKAdd, which matters where one is built from the other.
struct BuiltIn {
  uint16_t cls;
  const char16_t* word;
};

// In the order they are added; words that come twice change nothing.
constexpr BuiltIn kBuiltIn[] = {
    {FK_CLASS_INCLUDE, u"#include"},
    {FK_CLASS_PREPROCESSOR, u"#define"},
    {FK_CLASS_PREPROCESSOR, u"#undef"},
    {FK_CLASS_PREPROCESSOR, u"#if"},
    {FK_CLASS_PREPROCESSOR, u"#else"},
    {FK_CLASS_PREPROCESSOR, u"#elif"},
    {FK_CLASS_PREPROCESSOR, u"#endif"},
    {FK_CLASS_PREPROCESSOR, u"#ifdef"},
    {FK_CLASS_PREPROCESSOR, u"#ifndef"},
    {FK_CLASS_PREPROCESSOR, u"#pragma"},
    {FK_CLASS_PREPROCESSOR, u"#error"},
    {FK_CLASS_LANGUAGE, u"unsigned"},
    {FK_CLASS_LANGUAGE, u"static"},
    {FK_CLASS_LANGUAGE, u"const"},
    {FK_CLASS_LANGUAGE, u"int"},
    {FK_CLASS_LANGUAGE, u"float"},
    {FK_CLASS_LANGUAGE, u"double"},
    {FK_CLASS_LANGUAGE, u"char"},
    {FK_CLASS_LANGUAGE, u"void"},
    {FK_CLASS_LANGUAGE, u"auto"},
    {FK_CLASS_LANGUAGE, u"bool"},
    {FK_CLASS_LANGUAGE, u"true"},
    {FK_CLASS_LANGUAGE, u"false"},
    {FK_CLASS_LANGUAGE, u"enum"},
    {FK_CLASS_LANGUAGE, u"extern"},
    {FK_CLASS_LANGUAGE, u"long"},
    {FK_CLASS_LANGUAGE, u"short"},
    {FK_CLASS_LANGUAGE, u"wchar_t"},
    {FK_CLASS_LANGUAGE, u"struct"},
    {FK_CLASS_LANGUAGE, u"union"},
    {FK_CLASS_LANGUAGE, u"template"},
    {FK_CLASS_LANGUAGE, u"typedef"},
    {FK_CLASS_LANGUAGE, u"sizeof"},
    {FK_CLASS_LANGUAGE, u"namespace"},
    {FK_CLASS_LANGUAGE, u"using"},
    {FK_CLASS_LANGUAGE, u"mutable"},
    {FK_CLASS_LANGUAGE, u"operator"},
    {FK_CLASS_LANGUAGE, u"register"},
    {FK_CLASS_LANGUAGE, u"typeid"},
    {FK_CLASS_LANGUAGE, u"typename"},
    {FK_CLASS_LANGUAGE, u"try"},
    {FK_CLASS_LANGUAGE, u"throw"},
    {FK_CLASS_LANGUAGE, u"catch"},
    {FK_CLASS_LANGUAGE, u"class"},
    {FK_CLASS_LANGUAGE, u"public"},
    {FK_CLASS_LANGUAGE, u"private"},
    {FK_CLASS_LANGUAGE, u"protected"},
    {FK_CLASS_LANGUAGE, u"friend"},
    {FK_CLASS_LANGUAGE, u"virtual"},
    {FK_CLASS_LANGUAGE, u"inline"},
    {FK_CLASS_LANGUAGE, u"new"},
    {FK_CLASS_LANGUAGE, u"delete"},
    {FK_CLASS_LANGUAGE, u"this"},
    {FK_CLASS_LANGUAGE, u"const_cast"},
    {FK_CLASS_LANGUAGE, u"dynamic_cast"},
    {FK_CLASS_LANGUAGE, u"reinterpret_cast"},
    {FK_CLASS_LANGUAGE, u"static_cast"},
    {FK_CLASS_LANGUAGE, u"extern"},
    {FK_CLASS_LANGUAGE, u"explicit"},
    {FK_CLASS_LANGUAGE, u"decltype"},
    {FK_CLASS_LANGUAGE, u"export"},
    {FK_CLASS_LANGUAGE, u"if"},
    {FK_CLASS_LANGUAGE, u"then"},
    {FK_CLASS_LANGUAGE, u"else"},
    {FK_CLASS_LANGUAGE, u"do"},
    {FK_CLASS_LANGUAGE, u"while"},
    {FK_CLASS_LANGUAGE, u"switch"},
    {FK_CLASS_LANGUAGE, u"case"},
    {FK_CLASS_LANGUAGE, u"break"},
    {FK_CLASS_LANGUAGE, u"continue"},
    {FK_CLASS_LANGUAGE, u"for"},
    {FK_CLASS_LANGUAGE, u"default"},
    {FK_CLASS_LANGUAGE, u"goto"},
    {FK_CLASS_LANGUAGE, u"return"},
    {FK_CLASS_MSGMACRO, u"MSGP"},
    {FK_CLASS_MSGMACRO, u""},
    {FK_CLASS_MSGMACRO, u"MSGDISPATCH"},
    {FK_CLASS_MSGMACRO, u"MSGID"},
    {FK_CLASS_MSGMACRO, u"MPPTR"},
    {FK_CLASS_MSGMACRO, u"MPARMPTR"},
    {FK_CLASS_MSGMACRO, u"MPARMINT"},
    {FK_CLASS_MSGMACRO, u"MPARMBOOL"},
    {FK_CLASS_MSGMACRO, u"MPARMPTRV"},
    {FK_CLASS_MSGMACRO, u"MPARMINTV"},
    {FK_CLASS_MSGMACRO, u"MPARMBOOLV"},
    {FK_CLASS_MSGMACRO, u"MRTNVAL"},
    {FK_CLASS_MSGMACRO, u"MRTNTYPE"},
    {FK_CLASS_MSGMACRO, u"VOIDP"},
    {FK_CLASS_MSGMACRO, u"MPTYPE"},
    {FK_CLASS_RETURN, u"IM_RTN_NOTHING"},
    {FK_CLASS_RETURN, u"IM_RTN_NULL"},
    {FK_CLASS_RETURN, u"IM_RTN_IGNORED"},
    {FK_CLASS_RETURN, u"IM_RTN_INVALID"},
    {FK_CLASS_RETURN, u"IM_RTN_TRUE"},
    {FK_CLASS_RETURN, u"IM_RTN_FALSE"},
    {FK_CLASS_FORWARD, u"MSGFWD"},
    {FK_CLASS_FORWARD, u"MSGFWDBASE"},
    {FK_CLASS_FORWARD, u"MSGFWD"},
    {FK_CLASS_FORWARD, u"MSGFWDBASE"},
    {FK_CLASS_FORWARD, u""},
    {FK_CLASS_OBJC, u"#import"},
    {FK_CLASS_OBJC, u"@interface"},
    {FK_CLASS_OBJC, u"@end"},
    {FK_CLASS_OBJC, u"@implementation"},
    {FK_CLASS_OBJC, u"@protocol"},
    {FK_CLASS_OBJC, u"@synthesize"},
    {FK_CLASS_OBJC, u"@property"},
    {FK_CLASS_OBJC, u"@private"},
    {FK_CLASS_OBJC, u"@class"},
    {FK_CLASS_OBJC, u"@selector"},
    {FK_CLASS_OBJC, u"@synchronized"},
    {FK_CLASS_OBJC, u"@private"},
    {FK_CLASS_OBJC, u"@protected"},
    {FK_CLASS_OBJC, u"@public"},
    {FK_CLASS_OBJC, u"@try"},
    {FK_CLASS_OBJC, u"@throw"},
    {FK_CLASS_OBJC, u"@catch"},
    {FK_CLASS_OBJC, u"@finally"},
    {FK_CLASS_OBJC, u"nil"},
    {FK_CLASS_OBJC, u"self"},
    {FK_CLASS_OBJC, u"super"},
    {FK_CLASS_OBJC, u"id"},
    {FK_CLASS_OBJC, u"boolean_t"},
    {FK_CLASS_OBJC, u"BOOL"},
    {FK_CLASS_OBJC, u"YES"},
    {FK_CLASS_OBJC, u"NO"},
    {FK_CLASS_OBJC, u"SEL"},
};

}  // namespace

IFastKeyword* MakeFastKeyword(uint32_t growBy) { return CFastKeyword::Make(growBy); }

// The array is made first because the destructor releases it without a null check. If the object
// can't be made, the array has no owner yet and is released here.
CFastKeyword* CFastKeyword::Make(uint32_t growBy) {
  IArray* pNodes = MakeArray(sizeof(FKNODE), growBy ? growBy : kDefaultGrowBy, sizeof(FKNODE));
  if (!pNodes) return nullptr;
  auto* p = new (std::nothrow) CFastKeyword(pNodes);
  if (!p) pNodes->Release();
  return p;
}

CFastKeyword::~CFastKeyword() { m_pNodes->Release(); }

void* CFastKeyword::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_FKReset:
      return OnReset();
    case MSG_FKAdd:
      return OnAdd(MPARMPTR(const MSGS_FKAdd*));
    case MSG_FKFeed:
      // The character travels in the message parameter itself, not behind a pointer.
      return OnFeed(static_cast<char16_t>(mp));
    case MSG_FKLoadBuiltIn:
      return OnLoadBuiltIn();
    default:
      return IM_RTN_IGNORED;
  }
}

// Needed before each lookup: a mismatch or a finished word leaves m_bMiss set, and feeds are then
// ignored until it is cleared.
void* CFastKeyword::OnReset() {
  m_nCur = 0;
  m_bMiss = 0;
  return IM_RTN_NOTHING;
}

// Follows the tree as far as the word is already in it, then appends nodes for the rest. With "do"
// stored as nodes 0 to 2 (d, o, 0), adding "double" shares d and o, finds 'u' higher than the 0 of
// node 2, and hangs nodes 3 to 7 (u, b, l, e, 0) at that node's higher link. Comparison is by
// exact character, so case matters.
void* CFastKeyword::OnAdd(const MSGS_FKAdd* r) {
  if (!r || !r->word) return RtnBool(false);
  const char16_t* word = r->word;
  uint32_t len = 0;
  while (word[len]) ++len;
  // The word's nodes and its terminator must fit the signed links.
  if (len >= kMaxNodes - m_nNodes) return RtnBool(false);
  if (!m_pNodes->ArReserve(static_cast<int32_t>(std::max(kAddRoom, len + 1)))) return RtnBool(false);
  // Read again at once, since reserving may have moved the nodes and a word that is already there
  // returns below without reaching the second refresh.
  m_pData = static_cast<FKNODE*>(m_pNodes->ArData());

  uint32_t i = 0;  // the first character that needs a node of its own
  // Stays -1 for the first word, which becomes the root and has no node to hang from.
  int32_t hangAt = -1;
  int32_t FKNODE::*hangLink = nullptr;
  if (m_nNodes > 0) {
    int32_t n = 0;
    for (;;) {
      const FKNODE& node = m_pData[n];
      const char16_t c = word[i];
      int32_t FKNODE::*link;
      if (c == node.ch) {
        // Both are at their terminator, so the whole word is in the tree. The class given by the
        // first add stays.
        if (c == 0) return RtnBool(false);  // already there
        // Only a match uses up a character; a step to lower or higher compares the same one again.
        ++i;
        link = &FKNODE::next;
      } else {
        link = c < node.ch ? &FKNODE::lower : &FKNODE::higher;
      }
      // 0 can stand for a missing link because nothing links back to the root. next is never the
      // missing one here: a node with a character is always stored with a successor.
      if (node.*link == 0) {
        hangAt = n;
        hangLink = link;
        break;
      }
      n = node.*link;
    }
  }

  const uint32_t first = m_nNodes;
  // Counts the remaining characters and the terminator, so it is at least 1, as when "do" is added
  // after "double".
  const uint32_t add = len - i + 1;
  // If this fails the tree is as before, since no link has been set and m_nNodes is unchanged.
  if (!m_pNodes->ArGrow(static_cast<int32_t>(add))) return RtnBool(false);
  m_pData = static_cast<FKNODE*>(m_pNodes->ArData());
  for (uint32_t k = 0; k < add; ++k) {
    const bool last = k + 1 == add;
    // The new nodes form a straight chain through next. The last one gets word[len], the
    // terminator, and a next of 0.
    m_pData[first + k] = FKNODE{word[i + k], r->cls, last ? 0 : static_cast<int32_t>(first + k + 1), 0, 0};
  }
  // Linked only once the nodes exist.
  if (hangAt >= 0) m_pData[hangAt].*hangLink = static_cast<int32_t>(first);
  m_nNodes += add;
  return RtnBool(true);
}

// Takes the next character of the word, or 0 for its end. The class is answered only at that 0;
// before it, and for an unknown word, the answer is IM_RTN_NOTHING.
void* CFastKeyword::OnFeed(char16_t c) {
  if (m_bMiss) return IM_RTN_NOTHING;
  // An empty tree has no root node to read, so this must come before m_pData is used.
  if (m_nNodes == 0) {
    m_bMiss = 1;
    return IM_RTN_NOTHING;
  }
  const FKNODE* node = &m_pData[m_nCur];
  // Looks through the alternatives for this position. After "do" and "double", the word "dog"
  // reaches node 2 with 'g', goes higher to 'u', finds no lower link there and misses.
  while (c != node->ch) {
    const int32_t link = c < node->ch ? node->lower : node->higher;
    if (link == 0) {
      m_bMiss = 1;
      return IM_RTN_NOTHING;
    }
    node = &m_pData[link];
  }
  if (c == 0) {
    // The terminator has no next node, so further feeds must be ignored until a reset.
    m_bMiss = 1;  // the word is over
    return RtnU32(node->cls);
  }
  // An index rather than a pointer is kept between feeds, so it stays valid if an add moves the
  // nodes.
  m_nCur = node->next;
  return IM_RTN_NOTHING;
}

void* CFastKeyword::OnLoadBuiltIn() {
  for (const BuiltIn& b : kBuiltIn) {
    MSGS_FKAdd r{b.word, b.cls};
    // The result is ignored because a repeated word such as "extern" answers false without harm. A
    // word that the caller added before keeps its own class.
    OnAdd(&r);
  }
  return IM_RTN_NOTHING;
}
