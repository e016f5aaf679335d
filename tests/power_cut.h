#pragma once
// A power cut for the tests: a folder laid back to what the disk would hold after the power went.
// A kill keeps all the kernel has; a power cut keeps only what was synced. The child that
// writes the folder runs (exec'd) with the shim tests/tools/powercut preloaded, which records
// what each fsync, fdatasync, syncfs and sync made durable; after the child is killed, cut()
// lays the folder back to those records.
//
// The model is a journaling file system in ordered mode where nothing unsynced survives:
// a file keeps the contents of its last sync, a folder the names of its last sync, nothing else.
//
// After cut() every folder has the names of its last sync (those it had at begin() if it was
// never synced since); a file has the contents of its last sync, else those it had at begin(),
// else (created since and never synced) none; a name not in its folder's listing is gone, and
// one that was removed or renamed since its folder's last sync is back.
//
// A kill loop (process_test::execute from tests/panel_process.h):
//
//   power_cut::begin(folder, state);
//   const std::vector<std::string> cutting = power_cut::environment(folder, state);
//   for (int round = 0; round < rounds; ++round) {
//     const pid_t child = fork();
//     if (child == 0) execute(panelCommand, cutting, work);
//     std::this_thread::sleep_for(randomMoment(random));  // the power goes
//     kill(child, SIGKILL);
//     waitpid(child, nullptr, 0);       // nothing may write the folder during the cut
//     power_cut::cut(folder, state);
//     checkOneCompleteVersion(folder);  // the next round starts on what is left
//   }
//
// A file's contents are read as the sync returns: a write another thread makes to the same
// file in between counts as synced too. begin() fails on a file it may not read.
//
// Under AddressSanitizer the environment lets the child start with the shim ahead of the
// sanitizer's runtime (see powercut_shim.cpp). Failures throw std::system_error or
// std::runtime_error: a test that cannot cut cannot tell anything.

#include <filesystem>
#include <string>
#include <vector>

namespace orlenta::proof::power_cut {

// Records all of `root` as durable: every file's contents and every folder's listing. `state` is
// a folder outside `root` for the records, made if missing; records of an earlier begin() in it
// are dropped. Call it when nothing writes `root`.
void begin(const std::filesystem::path& root, const std::filesystem::path& state);

// What a child's environment needs ("NAME=value", added to the one it inherits): LD_PRELOAD
// with the shim, the two folders for the shim, and the sanitizer's option.
std::vector<std::string> environment(const std::filesystem::path& root,
                                     const std::filesystem::path& state);

// Lays `root` back to its durable state, once every child that wrote it has ended (SIGKILL and
// waitpid), and then begins again: what is left is all durable, and the next child may start.
void cut(const std::filesystem::path& root, const std::filesystem::path& state);

}  // namespace orlenta::proof::power_cut
