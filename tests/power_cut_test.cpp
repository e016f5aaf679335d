// The power cut itself (power_cut.h): a child writes a folder one way and is killed; after the
// cut the folder must hold exactly what a power cut would have left.

#include "tests/power_cut.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"

namespace orlenta::proof {
namespace {

namespace fs = std::filesystem;
using disk_test::TempFolder;

// Every name below a folder: a file with its contents, a folder as "<folder>".
using Tree = std::map<std::string, std::string>;

Tree treeOf(const fs::path& root) {
  Tree tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().lexically_relative(root).string();
    tree[name] = e.is_directory() ? "<folder>" : disk_test::readFile(e.path());
  }
  return tree;
}

const Tree kStart = {
    {"Parameter", "<folder>"},
    {"Parameter/Program.ini", "old\n"},
    {"Parameter/Variables.journal", "old\n"},
};

// The starting tree with some names changed (a value) or gone (none).
Tree startWith(const std::map<std::string, std::optional<std::string>>& changes) {
  Tree tree = kStart;
  for (const auto& [name, contents] : changes) {
    if (contents)
      tree[name] = *contents;
    else
      tree.erase(name);
  }
  return tree;
}

// Runs power_cut_child with the environment of the cut; kills it once it has said "done".
class Child {
 public:
  Child(const std::string& operation, const fs::path& folder,
        const std::vector<std::string>& environment) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
      ::execl(ORLENTA_POWERCUT_CHILD, ORLENTA_POWERCUT_CHILD, operation.c_str(), folder.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(98);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) killed();
    ::close(out_);
  }

  // Whether the child said "done" within the deadline.
  bool done() {
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char chunk[64];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) break;
      said.append(chunk, static_cast<size_t>(n));
    }
    return said == "done\n";
  }

  // SIGKILL, and waits until it is gone.
  void killed() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

struct PowerCut : ::testing::Test {
  PowerCut() {
    fs::create_directory(root);
    for (const auto& [name, contents] : kStart) {
      if (contents == "<folder>")
        fs::create_directory(root / name);
      else
        disk_test::writeFile((root / name).string(), contents);
    }
    power_cut::begin(root, state);
  }

  // Runs the operation in a child, kills it and cuts; the tree left.
  Tree afterCut(const std::string& operation) {
    Child child(operation, root, power_cut::environment(root, state));
    EXPECT_TRUE(child.done()) << operation;
    child.killed();
    power_cut::cut(root, state);
    return treeOf(root);
  }

  TempFolder work;
  const fs::path root = work / "panel";
  const fs::path state = work / "state";
};

struct Row {
  const char* name;
  const char* operation;
  std::map<std::string, std::optional<std::string>> changes;  // from kStart, after the cut
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class PowerCutRow : public PowerCut, public ::testing::WithParamInterface<Row> {};

TEST_P(PowerCutRow, LeavesWhatWasSynced) {
  const Row& row = GetParam();
  EXPECT_EQ(afterCut(row.operation), startWith(row.changes));
}

const Row kRows[] = {
    {"AppendWithoutSyncIsGone", "append", {}},
    {"AppendWithFdatasyncStays",
     "append_fdatasync",
     {{"Parameter/Variables.journal", "old\nnew\n"}}},
    {"AppendWithSyncfsStays", "append_syncfs", {{"Parameter/Variables.journal", "old\nnew\n"}}},
    {"NewFileSyncedInUnsyncedFolderIsGone", "new_file_fsync", {}},
    {"NewFileUnsyncedInSyncedFolderIsEmpty", "new_file_folder_fsync", {{"Parameter/New.txt", ""}}},
    {"NewFileAndFolderSyncedStays", "new_file_both_fsync", {{"Parameter/New.txt", "new\n"}}},
    {"ReplaceWithoutFolderSyncIsOld", "replace", {}},
    {"ReplaceWithFolderSyncIsNew", "replace_folder_fsync", {{"Parameter/Program.ini", "new\n"}}},
    {"RenameWithoutSyncIsUndone", "rename", {}},
    {"NewFolderInUnsyncedFolderIsGone", "new_folder", {}},
    {"PanelReplaceIsNew", "panel_replace", {{"Parameter/Program.ini", "new\n"}}},
    {"PanelAppendToNewFileStays", "panel_append_new", {{"Parameter/New.txt", "new\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Operations, PowerCutRow, ::testing::ValuesIn(kRows), table_test::rowName);

// A cut begins again: the second child's unsynced writes go, the first one's synced ones stay,
// although the cut laid every file down anew.
TEST_F(PowerCut, SecondCutStartsFromTheFirst) {
  afterCut("replace_folder_fsync");
  EXPECT_EQ(afterCut("rename"), startWith({{"Parameter/Program.ini", "new\n"}}));
  EXPECT_EQ(afterCut("append_fdatasync"),
            startWith({{"Parameter/Program.ini", "new\n"},
                       {"Parameter/Variables.journal", "old\nnew\n"}}));
}

// Every name below a folder with its kind, permission bits, number of names and what it holds.
std::vector<std::string> described(const fs::path& root) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string what = "folder";
    if (e.is_symlink())
      what = "link to " + fs::read_symlink(e.path()).string();
    else if (!e.is_directory())
      what = std::to_string(st.st_nlink) + " names: " + disk_test::readFile(e.path());
    lines.push_back(e.path().lexically_relative(root).string() + " " +
                    std::to_string(st.st_mode & 07777) + " " + what);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A cut of a folder nothing changed gives it back as it was: links, names of one file, the
// permission bits, a folder its owner may not write.
TEST_F(PowerCut, UnchangedFolderComesBackAsItWas) {
  fs::create_symlink("Program.ini", root / "Parameter" / "Link.ini");
  fs::create_hard_link(root / "Parameter" / "Program.ini", root / "Parameter" / "Second.ini");
  fs::permissions(root / "Parameter" / "Variables.journal", fs::perms(0640));
  fs::create_directory(root / "Locked");
  disk_test::writeFile((root / "Locked" / "Kept.txt").string(), "kept\n");
  fs::permissions(root / "Locked", fs::perms(0500));
  power_cut::begin(root, state);
  const std::vector<std::string> before = described(root);
  afterCut("append");
  EXPECT_EQ(described(root), before);
  EXPECT_TRUE(
      fs::equivalent(root / "Parameter" / "Program.ini", root / "Parameter" / "Second.ini"));
}

// Without its two folders the preloaded shim only passes the calls on.
TEST_F(PowerCut, ShimWithoutItsFoldersRecordsNothing) {
  std::vector<std::string> environment = power_cut::environment(root, state);
  std::erase_if(environment, [](const std::string& e) { return e.starts_with("ORLENTA_"); });
  Child child("replace_folder_fsync", root, environment);
  ASSERT_TRUE(child.done());
  child.killed();
  power_cut::cut(root, state);
  EXPECT_EQ(treeOf(root), kStart);
}

}  // namespace
}  // namespace orlenta::proof
