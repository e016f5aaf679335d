#pragma once
// A small panel folder that checks clean, built in a temporary folder, for each test to break
// in one place.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/tests/test_folders.h"
#include "check/panel_check.h"

namespace orlenta::check {

// Loads what starts like a GIF or a BMP, as a picture loader of a real toolkit would.
class SignatureLoader : public PictureLoader {
 public:
  PicturePtr load(const std::string& fullPath) override {
    const std::string bytes = disk_test::readFile(fullPath);
    // rfind from position 0 matches only at the start. An empty file or other contents therefore
    // throw, which the check turns into a "does not load" finding.
    if (bytes.rfind("GIF8", 0) != 0 && bytes.rfind("BM", 0) != 0)
      throw Failure(481, "Invalid picture", "Pictures");
    struct Loaded : Picture {
      std::string p;
      const std::string& path() const override { return p; }
    };
    auto picture = std::make_shared<Loaded>();
    picture->p = fullPath;
    return picture;
  }
};

// Machine 1 uses keys 1, 3 and 10 and machine 2 uses key 2, which covers both ends of the key
// range, the level pictures and a WMF picture. The lower-case "true" has to count as in use too.
// F3 ends in a backslash because file names are appended to it directly.
inline constexpr const char* kGoodConfig =
    "[Machine1]\n"
    "F1=TRUE\n"
    "F3=TRUE\n"
    "F10=true\n"
    "[Machine2]\n"
    "F2=TRUE\n"
    "[Footer]\n"
    "F1=Standard\\F_Back.gif\n"
    "F2=Standard\\F_Help.wmf\n"
    "F3=Orlenta\\\n"
    "F10=Standard\\F_Save.gif\n";

// The settings of the five password levels are not here; SetUp appends them.
inline constexpr const char* kGoodVariables =
    "Integer Ch-1.intern<.aktuelle_maschine> = 1\n"
    "Integer Ch-1.intern<.passwort> = 3\n"
    "Integer parameter<.aufloesung> = 1024\n"
    "Boolean Ch-1.param_client<.arabisch> = False\n"
    "Integer Ch-1.param_client<.hintergrundgrafik> = 0\n";

inline constexpr const char* kGoodTexts =
    "[Orlenta]\n0=Passwords\n1=Password\n"
    "[Brevane]\n1=Keyboard\n2=Key switch 1\n3=Key switch 2\n4=Key switch 3\n"
    "[Standard]\n15000=Not permitted\n15001=Not saved\n15002=Not read: %1\n"
    "[Header]\n1=Panel\n2=Machine\n"
    "[Controller]\n1=Not saved there\n2=Overwritten\n3=Offline\n4=Reading\n5=Moved\n6=Unread\n"
    "[Keypad]\n1=Level %1\n"
    "[Passwords]\n1=Too short\n2=Not distinct\n3=Again\n4=Mismatch\n";

// The members are public so that a test can also hold a fixture as a plain object and drive it
// from outside, as the controller map tests do.
class PanelFixture : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* dir : {"Orlenta", "Standard", "Parameter", "Language"})
      std::filesystem::create_directory(folder / dir);
    write("Orlenta/Orlenta.ini", kGoodConfig);
    // Thirteen pictures for each resolution make 39; with the three footer pictures below, that is
    // all 42 names the configuration leads to.
    for (std::string r : {"800", "1024", "1280"}) {
      for (std::string p : {"Orlenta_Schloss_", "Key_", "SoftKey_", "Schloss_"})
        picture("Orlenta/" + p + r + ".gif");
      for (int level = 0; level <= 5; ++level)
        picture("Orlenta/" + std::to_string(level) + "_" + r + ".gif");
      // The screen asks for this one under "standard" in lower case, so a clean check also depends
      // on names resolving without regard to letter case.
      picture("Standard/empty_" + r + ".gif");
      picture("Standard/F_Exit_" + r + ".gif");
      write("Standard/service_" + r + ".bmp", "BM....");
    }
    picture("Standard/F_Back.gif");
    picture("Standard/F_Save.gif");
    // A footer's WMF picture is checked only for existence, so these bytes never reach the loader.
    write("Standard/F_Help.wmf", "\xD7\xCD\xC6\x9A");
    std::string variables = kGoodVariables;
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      // "Stufe1!" to "Stufe5!" are seven characters long and all different, so none draws a
      // password warning.
      variables += "String parameter<.pass_" + n + "> = \"Stufe" + n + "!\"\n";
      variables += "Boolean parameter<.pass_" + n + "_tast> = True\n";
      for (int k = 1; k <= 3; ++k)
        variables += "Integer parameter<.pass_" + n + "_schl_" + std::to_string(k) + "> = 0\n";
    }
    write("Parameter/Variables.txt", variables);
    // It holds the passwords: readable by every user it would be a finding of its own.
    ::chmod((folder / "Parameter/Variables.txt").c_str(), 0600);
    write("Language/de.ini", kGoodTexts);
    write("Language/en.ini", kGoodTexts);
  }

  void write(const std::string& name, const std::string& contents) {
    disk_test::writeFile(folder / name, contents);
  }
  void picture(const std::string& name) { write(name, "GIF89a"); }
  void remove(const std::string& name) { std::filesystem::remove(folder / name); }

  CheckResult check() { return checkPanel(folder.path(), loader); }

  // The findings as printed, one per line, for readable failure messages.
  std::string printed() {
    std::string out;
    for (const Finding& f : check().findings) out += formatFinding(f) + "\n";
    return out;
  }

  disk_test::TempFolder folder;
  SignatureLoader loader;
};

// A panel of its own for each row of a table test, set up by the row.
struct RowPanel : PanelFixture {
  void TestBody() override {}
};

// The first `from` in the folder's file replaced with `to`.
inline void replaceIn(PanelFixture& p, const std::string& file, const std::string& from,
                      const std::string& to) {
  std::string text = disk_test::readFile(p.folder / file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  p.write(file, text);
}

}  // namespace orlenta::check
