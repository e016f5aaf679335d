#pragma once
// The panel folder: where every relative file name of the control and of the sibling controls
// is found. Names use backslashes and are matched folder by folder without regard to letter
// case ("Standard\" and "standard\" name one folder). A name that is absolute or climbs out of
// the folder is refused, so that no file outside it can be read or written through it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/faults.h"
#include "platform/services.h"
#include "runtime/files/confined_folder.h"
#include "runtime/files/file_stamp.h"

namespace orlenta::runtime {

// The process variables of the host itself, beside those the control uses.
namespace hostvars {
inline const std::string kBearbeitungErlaubt = "Ch-1.intern<.bearbeitung_erlaubt>";
inline const std::string kSprache = "Ch-1.intern<.sprache>";
}  // namespace hostvars

// Where the host keeps its files inside the panel folder.
inline constexpr const char* kVariableFile = "Parameter\\Variables.txt";
inline constexpr const char* kErrorLogFile = "Log\\ErrMessages.log";
inline constexpr const char* kLanguageFolder = "Language\\";

class PanelFolder {
 public:
  // `root` an existing folder; kept as given, without a trailing slash. Names are remembered
  // only where their folders have been unchanged for longer than `tick` (see file_stamp.h).
  explicit PanelFolder(std::string root, std::chrono::nanoseconds tick = kCoarsestTick);
  const std::string& root() const { return confined_.root(); }

  // The full path of a relative name; nullopt when the name is refused. Folders and files
  // that exist are matched without regard to case; the rest of the name stays as written.
  // What a name resolved to is remembered while none of the folders it passed through gains
  // or loses an entry.
  std::optional<std::string> resolve(const std::string& name) const;

  // Enough for every name a panel uses; beyond it the remembered names start over.
  static constexpr size_t kRemembered = 1024;

 private:
  struct Resolved {
    std::string path;
    // Each folder whose entries decided a part of the name, as it was then.
    std::vector<std::pair<std::string, std::optional<FileStamp>>> folders;
    bool settled = false;
  };
  Resolved resolveParts(const std::vector<std::string>& parts) const;

  ConfinedFolder confined_;
  std::chrono::nanoseconds tick_;
  mutable std::map<std::string, Resolved> remembered_;
};

}  // namespace orlenta::runtime
