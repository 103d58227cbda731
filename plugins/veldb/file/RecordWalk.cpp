/*
 * Steps through length-prefixed records and gives each wanted one to the sink, whose answer
 * becomes the last object. A sublist opens under that object and makes it the current list; the
 * list it replaces waits on the stack until an end marker restores it. Below version 40 a kRest
 * walk skips blocks, so they need a kBlocks walk of their own; from 40 kRest hands over blocks
 * too.
 */
#include "file/RecordWalk.h"

#include <vector>

#include "file/FileFormat.h"
#include "tarnc/ByteScan.h"

namespace veldb {
namespace {

WalkResult& Damage(WalkResult& r, const char* reason, size_t offset) {
  r.damaged = true;
  r.reason = reason;
  r.offset = offset;
  return r;
}

}  // namespace

WalkResult WalkRecords(const uint8_t* data, size_t size, uint32_t version, void* root, IWalkSink& sink,
                       WalkPass pass, uint32_t maxDepth) {
  WalkResult r;
  std::vector<void*> stack;
  void* current = root;
  void* last = nullptr;
  CBDScan scan(data, size);
  while (!scan.AtEnd()) {
    const size_t at = scan.Offset();
    const uint8_t* start = scan.GetPos();
    // Up to three zero bytes at the end pass as padding.
    if (scan.Remaining() < 4) {
      for (const uint8_t* p = start; p != scan.End(); ++p)
        if (*p != 0) return Damage(r, "bytes after the last record", at);
      break;
    }
    const uint32_t length = scan.Read32();
    if (length == 0) break;
    if (length < kOldEndLength) return Damage(r, "record length below 4", at);
    if (length - 4 > scan.Remaining()) return Damage(r, "record runs past the end of the data", at);

    if (length == kOldEndLength || length == kMarkerLength) {
      // The mark is read before the pass is checked, so that skipping the marker leaves the scan
      // at the next length.
      const uint8_t mark = length == kMarkerLength ? scan.Read8() : kMarkerEnd;
      if (pass == WalkPass::kBlocks) continue;
      if (length == kMarkerLength && mark == kMarkerBegin) {
        if (stack.size() >= maxDepth) return Damage(r, "sublists nested too deeply", at);
        // Pushed even when last is null, so that the matching end marker pops this level and not
        // an outer one.
        stack.push_back(current);
        if (stack.size() > r.maxDepth) r.maxDepth = static_cast<uint32_t>(stack.size());
        if (last) current = last;
      } else if (mark == kMarkerEnd && !stack.empty()) {
        current = stack.back();
        stack.pop_back();
      }
      continue;
    }

    CBDScan rec(start, length);
    rec.Skip(4);
    RecordRef ref;
    ref.start = start;
    ref.length = length;
    if (version >= kVersionWide) {
      ref.type = rec.Read16();
      ref.kind = rec.Read16();
    } else {
      ref.type = rec.Read8();
      ref.kind = rec.Read8();
    }
    const bool block = ref.type == kTypeBlock;
    const bool wanted = pass == WalkPass::kBlocks ? block : (version >= kVersionWide || !block);
    uint32_t advance = length;
    if (wanted) {
      bool push = false;
      // If the sink cuts a 100-byte record to 24, the scan resumes at its byte 24 and reads the
      // children as records. At least 4 is demanded below, so the walk moves forward.
      last = sink.OnRecord(ref, current, &advance, &push);
      ++r.records;
      // An old container's children follow its fixed part.
      if (advance < kOldEndLength || advance > length) return Damage(r, "record length changed badly", at);
      if (push && pass == WalkPass::kRest) {
        if (stack.size() >= maxDepth) return Damage(r, "sublists nested too deeply", at);
        stack.push_back(current);
        if (stack.size() > r.maxDepth) r.maxDepth = static_cast<uint32_t>(stack.size());
        if (last) current = last;
      }
    }
    scan.SetPos(start + advance);
  }
  // Sublists still open here do not count as damage.
  return r;
}

}  // namespace veldb
