// Building record streams by hand, and a walk sink that turns a stream into
// a tree of records, for the file-format tests.
#pragma once

#include <sched.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/FileFormat.h"
#include "file/RecordWalk.h"

namespace vtest {

// A record of a version 40 and up: uint32 length, uint16 type, uint16 kind,
// then the body.
inline std::vector<uint8_t> Rec49(uint16_t type, uint16_t kind, const std::vector<uint8_t>& body = {}) {
  std::vector<uint8_t> out;
  veldb::RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(8 + body.size()));
  w.Put16(type);
  w.Put16(kind);
  w.PutBytes(body.data(), body.size());
  return out;
}

// A record below version 40: uint32 length, uint8 type, uint8 kind, body.
inline std::vector<uint8_t> Rec25(uint8_t type, uint8_t kind, const std::vector<uint8_t>& body = {}) {
  std::vector<uint8_t> out;
  veldb::RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(6 + body.size()));
  w.Put8(type);
  w.Put8(kind);
  w.PutBytes(body.data(), body.size());
  return out;
}

// While it lives, the calling thread runs on one of the processors it may
// use, as a program started on one processor does (a save then writes its
// parts without a thread of its own).
class OneProcessor {
 public:
  OneProcessor() {
    if (::sched_getaffinity(0, sizeof m_saved, &m_saved) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &one);
        break;
      }
    m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (m_pinned) ::sched_setaffinity(0, sizeof m_saved, &m_saved);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  bool Pinned() const { return m_pinned; }

 private:
  cpu_set_t m_saved{};
  bool m_pinned = false;
};

inline std::vector<uint8_t> Begin() { return {5, 0, 0, 0, 0}; }
inline std::vector<uint8_t> End() { return {5, 0, 0, 0, 1}; }

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Node {
  uint32_t type = 0;
  uint32_t kind = 0;
  uint32_t length = 0;
  std::vector<std::unique_ptr<Node>> children;
};

// Makes a node for every record under the current list. Type 221 leaves no
// last object; old containers (a table of old types and fixed sizes) shorten
// their record and open their level.
class TreeSink : public veldb::IWalkSink {
 public:
  bool oldContainers = false;
  void* OnRecord(const veldb::RecordRef& rec, void* current, uint32_t* length, bool* push) override {
    auto node = std::make_unique<Node>();
    node->type = rec.type;
    node->kind = rec.kind;
    node->length = rec.length;
    Node* made = node.get();
    static_cast<Node*>(current)->children.push_back(std::move(node));
    if (oldContainers) {
      if (const uint32_t fixed = veldb::OldContainerSize(rec.type); fixed != 0 && fixed <= rec.length) {
        *length = fixed;
        *push = true;
      }
    }
    return rec.type == veldb::kTypeNoLast ? nullptr : made;
  }
};

// The tree as text: type(children) with children separated by spaces.
inline std::string Shape(const Node& n) {
  std::string s;
  for (size_t i = 0; i < n.children.size(); ++i) {
    if (i) s += ' ';
    s += std::to_string(n.children[i]->type);
    if (!n.children[i]->children.empty()) s += "(" + Shape(*n.children[i]) + ")";
  }
  return s;
}

}  // namespace vtest
