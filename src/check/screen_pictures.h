#pragma once
// Every picture the screen can name on a panel folder: for every machine of the display
// configuration, every password level 0 to 5, every resolution and both states of every flag.

#include <string>
#include <vector>

#include "check/display_config.h"
#include "check/finding.h"

namespace orlenta::check {

inline constexpr const char* kResolutions[] = {"800", "1024", "1280"};
inline constexpr int kLowestLevel = 0, kHighestLevel = 5;

struct PictureUse {
  std::string name;      // relative, as the screen passes it to the picture loader
  std::string what;      // what shows it ("the lock picture")
  std::string file;      // where a finding about it points: the entry that names it,
  int line = 0;          // or, for a fixed name, nothing (the picture itself)
  bool loadable = true;  // a footer's WMF picture is the footer's own: only that it exists
};

// Each name once (letter case aside), in the order the screen first names it.
std::vector<PictureUse> screenPictures(const DisplayConfig& config, const std::string& configFile,
                                       const std::string& ocxName);

// What the configuration leaves the screen without: no "F3" in [Footer], or a key in use
// without its picture entry. Each costs a not-found message on every show.
Findings missingPictureEntries(const DisplayConfig& config, const std::string& configFile);

}  // namespace orlenta::check
