/*
 * Lists the pictures the screen can ask for, and finds the configuration entries that are needed
 * to name them but missing or blank. screenPictures adds the fixed pictures and those built from
 * the [Footer] F3 prefix for each resolution, then footerPictures adds those of the keys in use on
 * each machine; a Collector drops repeats. Where an entry is missing or blank no picture is listed
 * for it, and missingPictureEntries makes the finding instead, so a change to one side has to be
 * matched on the other.
 */
#include "check/screen_pictures.h"

#include <set>

#include "base/text.h"
#include "control/shell/screen.h"

namespace orlenta::check {

namespace {

// This key's entry is the start of a path, completed with level and resolution, and not a picture
// name of its own.
constexpr int kLevelKey = 3;

class Collector {
 public:
  // Names are compared without regard to case and the first use is kept with its place, so a
  // picture shared by two machines is reported for the one listed first.
  void add(PictureUse use) {
    if (seen_.insert(upperCase(use.name)).second) uses.push_back(std::move(use));
  }
  std::vector<PictureUse> uses;

 private:
  std::set<std::string> seen_;
};

bool endsWithWmf(const std::string& name) {
  return name.size() >= 4 && upperCase(name.substr(name.size() - 4)) == ".WMF";
}

void footerPictures(const DisplayConfig& config, const std::string& file, Collector& out) {
  const ConfigEntry* f3 = config.find("Footer", "F3");
  // The prefix is joined as it stands, with no separator added: "Keys\" and level 2 give
  // "Keys\2_", followed by the resolution and ".gif".
  const std::string picturePrefix = f3 ? f3->value : std::string();
  const int f3Line = f3 ? f3->line : 0;
  const std::string f3File = f3 ? file : std::string();
  for (int machine : config.machines()) {
    const std::string on = " (footer key %, machine " + std::to_string(machine) + ")";
    for (int key = kFirstKey; key <= kLastKey; ++key) {
      if (!config.inUse(machine, key)) continue;
      std::string what = on;
      // Key 5 of machine 2 gives " (footer key 5, machine 2)".
      what.replace(what.find('%'), 1, std::to_string(key));
      if (key == kLevelKey) {
        // Without F3 the missing entry is the one finding (missingPictureEntries).
        if (!f3) continue;
        for (int level = kLowestLevel; level <= kHighestLevel; ++level)
          for (const char* r : kResolutions)
            out.add({picturePrefix + std::to_string(level) + "_" + r + ".gif",
                     "the level picture of level " + std::to_string(level) + what, f3File, f3Line});
        continue;
      }
      const ConfigEntry* e = config.find("Footer", "F" + std::to_string(key));
      // A missing and a blank entry both give an empty name here. A name that is not empty
      // therefore means `e` is set, which the use of its line below relies on.
      const std::string name(e ? trimBlanks(e->value) : std::string_view());
      // A .WMF is marked as not loadable, so it is looked for but not loaded.
      if (!name.empty())
        out.add({name, "the footer picture" + what, file, e->line, !endsWithWmf(name)});
    }
  }
}

}  // namespace

std::vector<PictureUse> screenPictures(const DisplayConfig& config, const std::string& file,
                                       const std::string& ocx) {
  Collector out;
  const ConfigEntry* f3 = config.find("Footer", "F3");
  const std::string picturePrefix = f3 ? f3->value : std::string();
  const std::string keyFile = f3 ? file : std::string();
  const int keyLine = f3 ? f3->line : 0;
  for (const char* r : kResolutions) {
    const std::string res = r;
    out.add({ocx + "\\" + ocx + "_Schloss_" + res + ".gif", "the lock picture", "", 0});
    // The key pictures' folder is F3: without it the missing entry is the one finding.
    if (f3) {
      out.add(
          {picturePrefix + "Key_" + res + ".gif", "the keyboard key, flag set", keyFile, keyLine});
      out.add({picturePrefix + "SoftKey_" + res + ".gif", "the keyboard key, flag cleared", keyFile,
               keyLine});
      out.add({picturePrefix + "Schloss_" + res + ".gif", "the key-switch keys, flag set", keyFile,
               keyLine});
    }
    out.add({"standard\\empty_" + res + ".gif",
             "the key-switch keys, flag cleared, and the footer keys not in use", "", 0});
    out.add({"Standard\\F_Exit_" + res + ".gif", "the exit key", "", 0});
    out.add({"Standard\\service_" + res + ".bmp", "the service background", "", 0});
  }
  footerPictures(config, file, out);
  // The list is a member of a local object, which a plain return would copy.
  return std::move(out.uses);
}

Findings missingPictureEntries(const DisplayConfig& config, const std::string& file) {
  Findings out;
  // A file that is not there, and a misspelt [Footer], are each one finding of their own.
  const ConfigSection* footer = config.section(kFooterSection);
  if (!config.present || (!footer && config.misspelt(kFooterSection))) return out;
  if (!footer) {
    out.push_back({file, 1,
                   "no section [Footer]: the footer keys and the key pictures have no pictures, "
                   "and every show brings a not-found message",
                   Severity::Error, "missing-section"});
    return out;
  }
  if (config.find(kFooterSection, "F3") == nullptr)
    out.push_back({file, footer->line,
                   "[Footer] has no F3: the key pictures have no folder and every show brings a "
                   "not-found message"});
  for (int machine : config.machines()) {
    for (int key = kFirstKey; key <= kLastKey; ++key) {
      // Key 3 was dealt with above, once for all machines.
      if (key == kLevelKey || !config.inUse(machine, key)) continue;
      const std::string fi = "F" + std::to_string(key);
      const ConfigEntry* e = config.find("Footer", fi);
      // A missing entry is named at the machine's line that uses the key, a blank one at its own
      // line in [Footer].
      const ConfigEntry* use = config.find("Machine" + std::to_string(machine), fi);
      if (e == nullptr)
        out.push_back({file, use->line,
                       "key " + std::to_string(key) + " is in use but [Footer] has no " + fi +
                           ": every show brings a not-found message"});
      else if (trimBlanks(e->value).empty())
        out.push_back(
            {file, e->line, "key " + std::to_string(key) + " is in use but its picture is blank"});
    }
  }
  return out;
}

}  // namespace orlenta::check
