/*
 * Serves the window manager's clipboard messages. Msg picks a handler for each message, and the
 * handlers name formats by table index, which Format turns into the number the translation code
 * works with. A copy collects its items in a list and hands them over in one SetItems call; a
 * paste wraps the clipboard in a data object and takes the first wanted format that can be read.
 * The constructor fills the built-in entries, and OnRegisterFormat appends further ones behind
 * them.
 */
#include <cstdlib>
#include <cstring>

#include "shell/HostImpl.h"
#include "shell/clipboard/ClipFormatsImpl.h"
#include "shell/clipboard/DataObjectImpl.h"
#include "shell/clipboard/WMgrClipImpl.h"

namespace {

// The built-in entries, index 1 first; a name or an unnamed format's number.
struct BuiltIn {
  const char16_t* name;
  uint32_t number;
};
// The position is the index, so a row must stay in step with its CLIPIDX constant: the first is
// index 1 and PNG, the 13th, is index 13.
constexpr BuiltIn kWMgrClipBuiltIns[] = {
    {u"UniformResourceLocatorW", 0},
    {u"UniformResourceLocator", 0},
    {u"FileNameW", 0},
    {u"FileName", 0},
    {nullptr, CF_UNICODETEXT},
    {nullptr, CF_TEXT},
    {nullptr, CF_DIB},
    {u"FileContents", 0},
    {u"text/x-moz-message", 0},
    {u"HTML Format", 0},
    {u"text/html", 0},
    {u"text/x-moz-place", 0},
    {u"PNG", 0},
};
// Catches a row added or lost, but not two rows swapped.
static_assert(std::size(kWMgrClipBuiltIns) == CLIPIDX_PNG);

// Asked for afresh on each use, so a host that has gone away is noticed; callers must expect null.
wplat::IClipboard* Clipboard() {
  wplat::IPlatform* host = shell::Host();
  return host ? host->Clipboard() : nullptr;
}

// Encoders' blocks go back through the system object, the heap they came from.
void FreeBlock(void* block) {
  // An encoder that gave nothing leaves its pointer null, and the callers free without checking.
  if (!block) return;
  if (IMObject* sys = pgp[hSystemM]) {
    sys->Msg(MSG_SysFree, MpPtr(block));
  } else {
    std::free(block);
  }
}

bool SetClipboard(std::vector<wplat::IClipboard::Item> items) {
  wplat::IClipboard* cb = Clipboard();
  // An empty list is not passed on, because SetItems would then clear the clipboard; a copy that
  // produced nothing leaves the old content in place.
  return cb && !items.empty() && cb->SetItems(std::move(items));
}

}  // namespace

CWMgrClip::CWMgrClip() {
  // Index 0 means "no format", so its entry holds a filler that a walk cannot take for the closing
  // 0.
  m_table[0] = 0xFFFFFFFFu;
  for (size_t i = 0; i < std::size(kWMgrClipBuiltIns); ++i)
    m_table[i + 1] = kWMgrClipBuiltIns[i].name ? shell::clip::RegisterFormatName(kWMgrClipBuiltIns[i].name)
                                               : kWMgrClipBuiltIns[i].number;
}

uint32_t CWMgrClip::Format(int32_t index) const {
  // The last entry is the closing 0 and is refused like index 0 and negative ones: of 200 entries,
  // 1 to 198 can answer a number.
  if (index < 1 || index >= CLIP_TABLE_SIZE - 1) return 0;
  return m_table[static_cast<size_t>(index)];
}

void* CWMgrClip::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_WMgrDropGetData:
      return OnDropGetData(MPARMPTR(const MSGS_WMgrDropGet*));
    case MSG_WMgrDropGetText:
      return OnDropGetText(MPARMPTR(const MSGS_WMgrDropGet*));
    case MSG_WMgrDropGetFile:
      return OnDropGetFile(MPARMPTR(const MSGS_WMgrDropGet*));
    case MSG_WMgrDropGetSourceUrl:
      return OnDropGetSourceUrl(MPARMPTR(IMObject*));
    case MSG_WMgrDropGetImageUrl:
      return OnDropGetImageUrl(MPARMPTR(IMObject*));
    case MSG_WMgrDropGetDescription:
      return OnDropGetDescription(MPARMPTR(IMObject*));
    case MSG_WMgrCopyText:
      return OnCopyText(MPARMPTR(IStr*), CLIPIDX_UNICODETEXT);
    case MSG_WMgrPasteText:
      return OnPasteText(CLIPIDX_UNICODETEXT, CLIPIDX_TEXT);
    case MSG_WMgrCopyFileName:
      return OnCopyText(MPARMPTR(IStr*), CLIPIDX_FILENAMEW);
    case MSG_WMgrPasteFileName:
      return OnPasteText(CLIPIDX_FILENAMEW, CLIPIDX_FILENAME);
    case MSG_WMgrCopyUrl:
      return OnCopyText(MPARMPTR(IStr*), CLIPIDX_URLW);
    case MSG_WMgrPasteUrl:
      return OnPasteText(CLIPIDX_URLW, CLIPIDX_URL);
    case MSG_WMgrPasteData:
      return OnPasteData(MPARMINT);
    case MSG_WMgrCopyData:
      return OnCopyData(MPARMPTR(const MSGS_WMgrCopyData*));
    case MSG_WMgrPasteImage:
      return OnPasteImage();
    case MSG_WMgrCopyImage:
      return OnCopyImage(MPARMPTR(IImage*));
    case MSG_WMgrRegisterClipFormat:
      return OnRegisterFormat(MPARMPTR(const char16_t*));
    case MSG_WMgrIsClipFormatAvailable:
      return OnIsFormatAvailable(MPARMINT);
    case MSG_WMgrGetClipFormat:
      return reinterpret_cast<void*>(static_cast<uintptr_t>(Format(MPARMINT)));
  }
  return IM_RTN_IGNORED;
}

// Walks the table to the first 0. A number met on the way answers its present index, so
// registering a name twice gives the same index; otherwise the new number takes the place of the
// 0. A missing or refused name answers 0.
void* CWMgrClip::OnRegisterFormat(const char16_t* name) {
  const uint32_t number = name ? shell::clip::RegisterFormatName(name) : 0;
  if (!number) return nullptr;
  for (int32_t i = 1; i < CLIP_TABLE_SIZE - 1; ++i) {
    if (m_table[static_cast<size_t>(i)] == number) return reinterpret_cast<void*>(static_cast<intptr_t>(i));
    if (m_table[static_cast<size_t>(i)] == 0) {
      m_table[static_cast<size_t>(i)] = number;
      // Moves the end mark up. The loop stops at 198, so this writes at most entry 199.
      m_table[static_cast<size_t>(i) + 1] = 0;
      return reinterpret_cast<void*>(static_cast<intptr_t>(i));
    }
  }
  // All entries are taken and the name is not among them.
  return nullptr;
}

void* CWMgrClip::OnIsFormatAvailable(int32_t index) {
  wplat::IClipboard* cb = Clipboard();
  const uint32_t format = Format(index);
  // Index 0, an index out of range and an unused entry all come out as format 0 and count as not
  // available.
  if (!cb || !format) return RtnBool(false);
  return RtnBool(shell::clip::CanReadFormat(cb->Types(), format));
}

void* CWMgrClip::OnCopyText(IStr* text, int32_t index) {
  if (!text) return IM_RTN_NOTHING;
  const char16_t* p = text->StrPtr();
  const uint32_t n = text->StrLen();
  // One unit more than the text, zero-filled, gives the terminator: "ab" takes 6 bytes and an
  // empty text 2. The cast comes before the addition so that the sum cannot wrap at 32 bits.
  std::vector<uint8_t> block((static_cast<size_t>(n) + 1) * 2, 0);
  if (p && n) std::memcpy(block.data(), p, static_cast<size_t>(n) * 2);
  std::vector<wplat::IClipboard::Item> items;
  shell::clip::AddItems(Format(index), block.data(), block.size(), &items);
  SetClipboard(std::move(items));
  return IM_RTN_NOTHING;
}

void* CWMgrClip::OnPasteText(int32_t wide, int32_t narrow) {
  MRef<IDataObject> data(MakeDataObject(Clipboard()));
  if (!data) return nullptr;
  std::vector<uint8_t> block;
  // The UTF-16 form is tried first because the 8-bit one may have lost characters. The first
  // format that reads decides the result.
  for (int32_t index : {wide, narrow}) {
    if (data->GetData(Format(index), &block)) return shell::clip::TextOfData(index, block);
  }
  return nullptr;
}

void* CWMgrClip::OnCopyData(const MSGS_WMgrCopyData* p) {
  // Null data is accepted only with length 0; an index without a format is refused before the
  // clipboard is touched.
  if (!p || !Format(p->index) || (!p->data && p->length)) return IM_RTN_NOTHING;
  std::vector<wplat::IClipboard::Item> items;
  shell::clip::AddItems(Format(p->index), static_cast<const uint8_t*>(p->data), p->length, &items);
  SetClipboard(std::move(items));
  return IM_RTN_NOTHING;
}

void* CWMgrClip::OnPasteData(int32_t index) {
  MRef<IDataObject> data(MakeDataObject(Clipboard()));
  std::vector<uint8_t> block;
  if (!data || !Format(index) || !data->GetData(Format(index), &block)) return nullptr;
  return MakeArrayCopy(block.data(), static_cast<uint32_t>(block.size()));
}

void* CWMgrClip::OnCopyImage(IImage* image) {
  if (!image) return IM_RTN_NOTHING;
  std::vector<wplat::IClipboard::Item> items;
  void* png = nullptr;
  // A length of 0 means no PNG was made; the bitmap below is still tried.
  if (const uint32_t n = SavePngMem(image, &png)) {
    shell::clip::AddItems(Format(CLIPIDX_PNG), static_cast<const uint8_t*>(png), n, &items);
  }
  // The block can go already, since each item holds its bytes in a vector of its own.
  FreeBlock(png);
  // Readers of bitmaps know no alpha: they get the image on white.
  if (MRef<IImage> flat(image->ImgFlatten(0xFFFFFF)); flat) {
    void* dib = nullptr;
    if (const uint32_t n = SaveBmpMem(flat.get(), &dib, true)) {
      shell::clip::AddItems(CF_DIB, static_cast<const uint8_t*>(dib), n, &items);
    }
    FreeBlock(dib);
  }
  // Both forms go in one call, because a second SetItems would replace the first.
  SetClipboard(std::move(items));
  return IM_RTN_NOTHING;
}

void* CWMgrClip::OnPasteImage() {
  MRef<IDataObject> data(MakeDataObject(Clipboard()));
  if (!data) return nullptr;
  std::vector<uint8_t> block;
  // PNG comes first as it keeps the alpha that the bitmap lost. One that fails to load does not
  // end the paste: the bitmap is tried next.
  if (data->GetData(Format(CLIPIDX_PNG), &block))
    if (IImage* image = LoadPngMem(block.data(), static_cast<uint32_t>(block.size()))) return image;
  if (data->GetData(CF_DIB, &block)) return LoadBmpMem2(block.data(), static_cast<uint32_t>(block.size()), 0);
  return nullptr;
}
