// A target whose code is not written yet still builds.
namespace velmora_empty_unit {}
