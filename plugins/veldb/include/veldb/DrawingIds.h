// The drawing document's numbers that other modules may use: the plug-in's
// module id and object types, the document's kind, the types of its lists
// and the class codes of the drawing's objects.
#pragma once

#include <cstdint>

#include "tarne/ClassCodes.h"

namespace veldb {

// The document's kind and object type, the plug-in's module id and type.
inline constexpr uint32_t kVelDbModuleId = 4096;
inline constexpr uint32_t kVelDbOType = 0x10002;
inline constexpr uint32_t kVelFileOType = 0x50002;
inline constexpr uint32_t kDocKind = 4096;

// List types of a document's five lists, in the order they are made.
inline constexpr uint32_t kListIBlocks = 0x28001;
inline constexpr uint32_t kListSymbolDefs = 0x28002;
inline constexpr uint32_t kListEntities = 0x28003;
inline constexpr uint32_t kListViews = 0x28004;
inline constexpr uint32_t kListNoSave = 0x28005;

// Class codes of the drawing's objects: declared with the engine, which
// names some of them too (tarne/ClassCodes.h), and found here as veldb's.
using namespace classcodes;

}  // namespace veldb
