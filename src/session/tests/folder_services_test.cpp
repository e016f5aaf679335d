// The services the control asks of its panel folder: a name resolved inside the folder only, the
// permission to edit from its setting.

#include "session/folder_services.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/panel_folder.h"
#include "runtime/files/tests/panel_folder_fixture.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::runtime {
namespace {

// Drives FolderServices over a real temporary folder and its variable store: a name that
// PanelFolder::resolve answers with an empty result makes ResolvePath throw a numbered Failure,
// and the permission follows a variable that the test changes between the calls.
TEST_F(TempFolder, ResolvePathRefusesNamesOutsideThePanelFolder) {
  Faults faults;
  DiskFiles disk;
  VariableStore store(disk, (root / "v.txt").string(), faults);
  PanelFolder folder(root.string());
  FolderServices services(folder, store, faults);
  // The last name is built with its length of 3, as a plain literal would end at the null byte and
  // test only "a".
  for (const std::string& name :
       {std::string("..\\..\\etc\\passwd"), std::string("/etc/passwd"),
        std::string("\\etc\\passwd"), std::string(".."), std::string("Standard\\..\\..\\x"),
        std::string("C:\\Windows\\win.ini"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(folder.resolve(name)) << name;
    try {
      services.ResolvePath(name);
      // Reached only if ResolvePath returned, which would otherwise pass unnoticed.
      ADD_FAILURE() << name;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), err::kBadFileName);
    }
  }
}

TEST_F(TempFolder, QueryPermissionAnswersFromTheSetting) {
  Faults faults;
  DiskFiles disk;
  VariableStore store(disk, (root / "v.txt").string(), faults);
  PanelFolder folder(root.string());
  FolderServices services(folder, store, faults);
  EXPECT_FALSE(services.QueryPermission());
  store.assign(hostvars::kBearbeitungErlaubt, Variant::boolean(true));
  EXPECT_TRUE(services.QueryPermission());
  // An Integer 0 withdraws the permission just as a Boolean False does.
  store.assign(hostvars::kBearbeitungErlaubt, Variant(int16_t{0}));
  EXPECT_FALSE(services.QueryPermission());
  // The failure injected here must reach the caller as a Failure, not as a plain "no".
  faults.failNext("QueryPermission");
  EXPECT_THROW(services.QueryPermission(), Failure);
}
}  // namespace
}  // namespace orlenta::runtime
