#pragma once
// The component's identity, as the container and the registry know it.

#include <cstdint>

namespace orlenta::identity {

inline constexpr const char* kComponentFile = "Orlenta.ocx";
inline constexpr const char* kTypeLibrary = "XOrlenta";
inline constexpr const char* kClassName = "Orlenta";
inline constexpr const char* kProgId = "XOrlenta.Orlenta";
inline constexpr const char* kDefaultInterface = "_Orlenta";
inline constexpr const char* kSourceInterface = "__Orlenta";  // no members: raises no events
inline constexpr const char* kFileVersion = "2.1.0.0";
inline constexpr const char* kVersionText = "2.01";

// Member ids of the five operations of _Orlenta.
enum class MemberId : int32_t {
  FußzeileFreigabe = 0x60030000,
  Rahmen = 0x60030001,
  WerteLesen = 0x60030002,
  WerteSchreiben = 0x60030003,
  KeyClick = 0x6003000C,
};

}  // namespace orlenta::identity
