#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/PathPartsImpl.h"
#include "platform/RegistryFileImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"

namespace vplat {
namespace {

// The store is small and edited by hand at most; anything larger is not ours.
constexpr uint64_t kMaxStoreSize = 16u << 20;

Status LoadRegFile(const std::string& path, RegFile* file) {
  std::vector<uint8_t> bytes;
  Status st = ReadWholeFile(path, &bytes, kMaxStoreSize);
  if (!st) {
    file->keys.clear();
    return st.Code() == Err::kNotFound ? Status() : st;
  }
  st = ParseRegistry(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
  if (!st) return Status(st.Code(), path + ": " + st.Text());
  return {};
}

Status Save(const std::string& path, const RegFile& file) {
  std::string text = FormatRegistry(file);
  SaveOptions options;
  options.mode = 0600;
  options.replaceLink = true;
  return SaveFile(path, text.data(), text.size(), options);
}

// Holds the store's folder locked while a change is read, made and saved,
// so that two instances of the program do not lose each other's changes.
class ChangeLock {
 public:
  Status Take(const std::string& path) {
    std::string folder = FolderOf(path);
    Status st = MakeFolder(folder, true, 0700);
    if (!st) return st;
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return Status::FromErrno(errno, "registry " + path);
    // Another instance holds the lock only for one save; waiting longer
    // than this means it is stuck.
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return {};
      if (errno != EWOULDBLOCK && errno != EINTR) return Status::FromErrno(errno, "registry " + path);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Status(Err::kLocked, "registry " + path + ": in use by another program", EWOULDBLOCK);
  }
  ~ChangeLock() {
    if (m_fd >= 0) ::close(m_fd);
  }

 private:
  int m_fd = -1;
};

// A change of the store: with its folder locked, reads it, lets edit change
// the file, and saves it when edit answers success and left *save set. A
// failure edit answers is the answer, and nothing is saved.
template <class Edit>
Status Change(const std::string& path, Edit edit) {
  ChangeLock lock;
  Status st = lock.Take(path);
  if (!st) return st;
  RegFile file;
  st = LoadRegFile(path, &file);
  if (!st) return st;
  bool save = true;
  st = edit(file, &save);
  if (!st || !save) return st;
  return Save(path, file);
}

}  // namespace

Status RegistryStore::KeyExists(uint32_t root, std::string_view key, bool* exists) const {
  *exists = false;
  RegFile file;
  Status st = LoadRegFile(m_path, &file);
  if (!st) return st;
  *exists = file.FindKey(root, NormalizeKeyPath(key)) != nullptr;
  return {};
}

Status RegistryStore::CreateKey(uint32_t root, std::string_view key) {
  return Change(m_path, [&](RegFile& file, bool* save) {
    std::string path = NormalizeKeyPath(key);
    if (file.FindKey(root, path)) {
      *save = false;
    } else {
      file.AddKey(root, path);
    }
    return Status();
  });
}

Status RegistryStore::Read(uint32_t root, std::string_view key, std::string_view name,
                           RegValue* value) const {
  *value = RegValue();
  RegFile file;
  Status st = LoadRegFile(m_path, &file);
  if (!st) return st;
  RegKey* k = file.FindKey(root, NormalizeKeyPath(key));
  if (!k) return Status(Err::kNotFound, "registry: no key " + std::string(key), ENOENT);
  RegEntry* entry = RegFile::FindValue(*k, name);
  if (!entry) return Status(Err::kNotFound, "registry: no value " + std::string(name), ENOENT);
  *value = std::move(entry->value);
  return {};
}

Status RegistryStore::Write(uint32_t root, std::string_view key, std::string_view name,
                            const RegValue& value) {
  if (value.type == kRegDword && value.number > 0xFFFFFFFFu) {
    return Status(Err::kInvalidArgument, "registry: the number does not fit 32 bits", EINVAL);
  }
  return Change(m_path, [&](RegFile& file, bool*) {
    RegKey& k = file.AddKey(root, NormalizeKeyPath(key));
    RegValue stored;
    stored.type = value.type;
    if (RegIsText(value.type)) {
      stored.text = value.text;
    } else if (RegIsNumber(value.type)) {
      stored.number = value.number;
    } else {
      stored.bytes = value.bytes;
    }
    RegEntry* entry = RegFile::FindValue(k, name);
    if (entry) {
      entry->value = std::move(stored);
    } else {
      k.values.push_back(RegEntry{std::string(name), std::move(stored)});
    }
    return Status();
  });
}

Status RegistryStore::Delete(uint32_t root, std::string_view key, std::string_view name) {
  return Change(m_path, [&](RegFile& file, bool*) {
    RegKey* k = file.FindKey(root, NormalizeKeyPath(key));
    if (!k) return Status(Err::kNotFound, "registry: no key " + std::string(key), ENOENT);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (SameName(it->name, name)) {
        k->values.erase(it);
        return Status();
      }
    }
    return Status(Err::kNotFound, "registry: no value " + std::string(name), ENOENT);
  });
}

}  // namespace vplat
