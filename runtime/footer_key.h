#pragma once
// What the footer keeps for each of its eleven keys until the control sets it again.

#include <cstdint>
#include <string>

namespace orlenta::runtime {

struct FooterKey {
  bool enabled = false;
  int16_t code = 0;
  int32_t colour = 0xC0C0C0;
  std::string picture;  // the file name as the control gave it
};

}  // namespace orlenta::runtime
