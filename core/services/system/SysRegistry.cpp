// The registry, kept in the key file "%UserAppData/registry.ini".
#include <cstring>
#include <optional>

#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

std::string Utf8Of(const char16_t* text) {
  return sys::Utf8(std::u16string_view(text ? text : u"", sys::Len16(text)));
}

// The key file in the current user's folder; empty without one.
std::string RegistryPath(IMObject* system) {
  // The null out asks for a pointer to the stored folder instead of a copy. An empty folder gives
  // an empty path, which the handlers below answer with false.
  MSGS_SysGetNamedPath r{u"%UserAppData", nullptr};
  const auto* folder = static_cast<const char16_t*>(system->Msg(MSG_SysGetNamedPath, MpPtr(&r)));
  if (!folder || !*folder) return {};
  return sys::OsPath(folder) + "/registry.ini";
}

// The value's bytes as the callers see them: text types in UTF-16 with the
// terminator (a multi-string exactly as it was written), numbers in their
// little-endian bytes.
std::vector<uint8_t> ValueBytes(const vplat::RegValue& v) {
  std::vector<uint8_t> bytes;
  if (vplat::RegIsText(v.type)) {
    std::u16string units = sys::Wide(v.text);
    // Single strings gain their terminator here: "ab" becomes 3 units, 6 bytes. A multi-string
    // carries its own zeros within the text, so adding one would change its length.
    if (v.type != vplat::kRegMultiSz) units.push_back(0);
    bytes.resize(units.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), units.data(), bytes.size());
  } else if (vplat::RegIsNumber(v.type)) {
    const size_t n = v.type == vplat::kRegDword ? 4 : 8;
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    // ValueOf reads numbers back the same way.
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v.number >> (8 * i)));
  } else {
    bytes = v.bytes;
  }
  return bytes;
}

// The value a write stores, or nothing when the data does not fit its type.
std::optional<vplat::RegValue> ValueOf(const MSGS_SysRegWrite& r) {
  vplat::RegValue v;
  v.type = r.type;
  // Null data is accepted only with size 0, which means an empty value; for a number the size
  // check further down still refuses it.
  if (!r.data && r.size) return std::nullopt;
  if (r.type == vplat::kRegSz || r.type == vplat::kRegExpandSz) {
    // The size is not used for these types: the text is read up to its first zero, so the data
    // must be terminated.
    v.text = Utf8Of(static_cast<const char16_t*>(r.data));
  } else if (r.type == vplat::kRegMultiSz) {
    // A multi-string has zeros inside, so its length comes from the size. The division drops an
    // odd last byte: 7 bytes are read as 3 units.
    v.text = sys::Utf8(std::u16string_view(static_cast<const char16_t*>(r.data), r.size / sizeof(char16_t)));
  } else if (vplat::RegIsNumber(r.type)) {
    const uint32_t n = r.type == vplat::kRegDword ? 4 : 8;
    if (r.size != n) return std::nullopt;
    const auto* p = static_cast<const uint8_t*>(r.data);
    for (uint32_t i = 0; i < n; ++i) v.number |= uint64_t{p[i]} << (8 * i);
  } else {
    const auto* p = static_cast<const uint8_t*>(r.data);
    v.bytes.assign(p, p + r.size);
  }
  return v;
}

}  // namespace

void* CSystemM::OnRegKeyExists(const MSGS_SysRegKey* r) {
  const std::string path = RegistryPath(this);
  bool exists = false;
  if (!r || path.empty()) return RtnBool(false);
  vplat::RegistryStore store(path);
  // The lookup must succeed and also report the key; a failed lookup is answered like a missing
  // key.
  return RtnBool(store.KeyExists(static_cast<uint32_t>(r->root), Utf8Of(r->subkey), &exists).Ok() && exists);
}

void* CSystemM::OnRegRead(const MSGS_SysRegRead* r) {
  const std::string path = RegistryPath(this);
  if (!r || !r->size || path.empty()) return RtnBool(false);
  vplat::RegistryStore store(path);
  const auto root = static_cast<uint32_t>(r->root);
  const std::string key = Utf8Of(r->subkey);
  vplat::RegValue value;
  // Both steps must succeed before the caller's type and size are written, so a failure here
  // leaves them untouched.
  if (!store.CreateKey(root, key) || !store.Read(root, key, Utf8Of(r->name), &value)) return RtnBool(false);
  const std::vector<uint8_t> bytes = ValueBytes(value);
  if (r->type) *r->type = value.type;
  // The room is saved before the field receives the true length. With "abc" and room for 6 bytes
  // the answer is false, the size becomes 8 and the data stays untouched, so the caller can retry
  // with a larger buffer.
  const uint32_t room = *r->size;
  *r->size = static_cast<uint32_t>(bytes.size());
  if (!r->data) return RtnBool(true);  // only the size was asked for
  if (bytes.size() > room) return RtnBool(false);
  if (!bytes.empty()) std::memcpy(r->data, bytes.data(), bytes.size());
  return RtnBool(true);
}

void* CSystemM::OnRegWrite(const MSGS_SysRegWrite* r) {
  const std::string path = RegistryPath(this);
  if (!r || path.empty()) return RtnBool(false);
  // The data is checked and converted before the store is opened, so data that does not fit its
  // type never reaches the key file.
  std::optional<vplat::RegValue> value = ValueOf(*r);
  if (!value) return RtnBool(false);
  vplat::RegistryStore store(path);
  return RtnBool(
      store.Write(static_cast<uint32_t>(r->root), Utf8Of(r->subkey), Utf8Of(r->name), *value).Ok());
}

void* CSystemM::OnRegDelete(const MSGS_SysRegDelete* r) {
  const std::string path = RegistryPath(this);
  if (!r || path.empty()) return RtnBool(false);
  vplat::RegistryStore store(path);
  const auto root = static_cast<uint32_t>(r->root);
  const std::string key = Utf8Of(r->subkey);
  // The delete is tried only when the key step succeeded, and a failure of either answers false.
  return RtnBool(store.CreateKey(root, key).Ok() && store.Delete(root, key, Utf8Of(r->name)).Ok());
}
