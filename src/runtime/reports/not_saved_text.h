#pragma once
// The message box that tells the operator a save failed: a language text that never holds a
// value, and what it says where the panel folder has none.

namespace orlenta::runtime {

inline constexpr const char* kNotSavedText = "Standard.15001";
inline constexpr const char* kNotSavedFallback = "The settings were not saved.";

}  // namespace orlenta::runtime
