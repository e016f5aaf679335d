// The index's view of a name against the plain rules it stands for: upper-casing byte by byte
// (base/text.h), one hash for every spelling in another letter case, and plain copies, at every
// length around the eight bytes the pieces work in.

#include "control/ini/ini_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/text.h"

namespace orlenta::ini {
namespace {

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TEST(IniNames, EveryLengthIsCopiedUpperCasedAndHashedAsTheBytesSay) {
  std::mt19937 random(7);
  std::string upper, copy;
  for (size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string name;
      for (size_t i = 0; i < length; ++i) name += static_cast<char>(random());
      // Whatever the strings held before, longer or shorter.
      upper.assign(random() % 48, 'x');
      copy.assign(random() % 48, 'y');
      const uint64_t hash = assignUpperHashed(upper, name, 42);
      EXPECT_EQ(upper, upperCase(name)) << length;
      EXPECT_EQ(hash, foldedHash(name, 42)) << length;
      EXPECT_EQ(foldedHash(lowerCase(name), 42), hash) << length;
      EXPECT_EQ(foldedHash(upperCase(name), 42), hash) << length;
      if (length > 0) {
        std::string other = name;
        other[random() % length] ^= 0x01;
        EXPECT_NE(foldedHash(other, 42), hash) << "one bit of one byte changes the hash";
      }
      assignShort(copy, name);
      EXPECT_EQ(copy, name) << length;
    }
  }
}

}  // namespace
}  // namespace orlenta::ini
