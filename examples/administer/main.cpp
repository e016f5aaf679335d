// A provisioning tool on the core alone, without Qt: prints the five levels' settings of a
// panel folder, or saves changes to them as the screen's OK saves them.
//
//   orlenta-administer FOLDER                      the levels, passwords only as set or empty
//   orlenta-administer FOLDER OPERATOR < CHANGES   saves; the audit names OPERATOR
//
// CHANGES holds one change a line, LEVEL.FIELD=VALUE, FIELD one of password, keyboard, key1,
// key2, key3, a flag's VALUE true or false:
//
//   2.password=geheim
//   2.key1=true
//
// The changes come on standard input so that no password stands in the process list. Every
// save's outcome is printed as the save handler hears it.
#include <orlenta/panel.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

const char* flagText(const std::optional<bool>& flag) {
  return !flag ? "unknown" : *flag ? "on" : "off";
}

void print(const orlenta::LevelTable& levels) {
  for (size_t i = 0; i < levels.size(); ++i) {
    const orlenta::LevelSettings& l = levels[i];
    const char* password = !l.password ? "unknown" : l.password->empty() ? "empty" : "set";
    std::printf("level %zu: password %s, keyboard %s, key1 %s, key2 %s, key3 %s\n", i + 1, password,
                flagText(l.keyboard), flagText(l.keySwitch1), flagText(l.keySwitch2),
                flagText(l.keySwitch3));
  }
}

// One line of CHANGES into the table; false when it names no level and field.
bool applyChange(orlenta::LevelTable& levels, const std::string& line) {
  const size_t dot = line.find('.'), equals = line.find('=');
  if (dot != 1 || equals == std::string::npos || line[0] < '1' || line[0] > '5') return false;
  orlenta::LevelSettings& l = levels[static_cast<size_t>(line[0] - '1')];
  const std::string field = line.substr(2, equals - 2), value = line.substr(equals + 1);
  if (field == "password") {
    l.password = value;
    return true;
  }
  if (value != "true" && value != "false") return false;
  std::optional<bool>* flag = field == "keyboard" ? &l.keyboard
                              : field == "key1"   ? &l.keySwitch1
                              : field == "key2"   ? &l.keySwitch2
                              : field == "key3"   ? &l.keySwitch3
                                                  : nullptr;
  if (flag == nullptr) return false;
  *flag = value == "true";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: orlenta-administer FOLDER [OPERATOR < CHANGES]\n");
    return 2;
  }
  orlenta::Panel panel(argv[1]);
  if (!panel.isValid()) {
    std::fprintf(stderr, "orlenta-administer: %s\n", panel.errorString().c_str());
    return 2;
  }
  panel.setSaveHandler([](const orlenta::SaveOutcome& outcome) {
    std::printf("save %s%s%s\n", outcome.saved ? "saved" : "not saved",
                outcome.failure.empty() ? "" : ": ", outcome.failure.c_str());
  });
  orlenta::LevelTable levels = panel.levels();
  if (argc == 2) {
    print(levels);
    return 0;
  }
  int number = 0;
  for (std::string line; std::getline(std::cin, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // By its number only: the line may hold a password.
    if (!applyChange(levels, line)) {
      std::fprintf(stderr, "orlenta-administer: line %d is no change\n", number);
      return 2;
    }
  }
  if (!panel.saveLevels(levels, argv[2])) {
    std::fprintf(stderr, "orlenta-administer: %s\n", panel.errorString().c_str());
    return 1;
  }
  print(panel.levels());
  return 0;
}
