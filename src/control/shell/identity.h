#pragma once
// The component's identity, as the container and the registry know it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// A member of _Orlenta as a late-bound caller names it.
struct Member {
  std::string_view name;
  MemberId id;
  size_t arguments;  // all by reference
};

inline constexpr std::array<Member, 5> kMembers = {{
    {"FußzeileFreigabe", MemberId::FußzeileFreigabe, 1},
    {"Rahmen", MemberId::Rahmen, 4},
    {"WerteLesen", MemberId::WerteLesen, 0},
    {"WerteSchreiben", MemberId::WerteSchreiben, 0},
    {"KeyClick", MemberId::KeyClick, 2},
}};

// The member of that id or name, or nullptr when _Orlenta has none.
constexpr const Member* findMember(MemberId id) {
  for (const Member& m : kMembers)
    if (m.id == id) return &m;
  return nullptr;
}
constexpr const Member* findMember(std::string_view name) {
  for (const Member& m : kMembers)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace orlenta::identity
