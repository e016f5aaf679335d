#pragma once
// What the control needs of the machine it runs on: screen metrics, its own file name,
// modal message boxes, picture files and text files.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"

namespace orlenta {

class ScreenMetrics {
 public:
  virtual ~ScreenMetrics() = default;
  virtual float twipsPerPixelX() = 0;
  virtual float twipsPerPixelY() = 0;
};

class ComponentFile {
 public:
  virtual ~ComponentFile() = default;
  // The full file name of the component that contains the control (".../Orlenta.ocx").
  virtual std::string fileName() = 0;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal message box with only an OK button and no title of its own; returns when closed.
  virtual void showMessage(const std::string& text) = 0;
};

// A loaded picture; only the host that loaded it knows what it holds.
class Picture {
 public:
  virtual ~Picture() = default;
  // The full path it was loaded from.
  virtual const std::string& path() const = 0;
};
using PicturePtr = std::shared_ptr<const Picture>;

class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  // Loads a BMP or GIF file; throws a Failure when it cannot.
  virtual PicturePtr load(const std::string& fullPath) = 0;
};

// One text file opened for reading, line by line.
class LineReader {
 public:
  virtual ~LineReader() = default;
  // The next line without its end (CRLF, LF or a lone CR); false at the end of the file.
  // Throws a Failure when reading fails.
  virtual bool readLine(std::string& line) = 0;
};

// One key an INI file's write sets: what OutputIni stored since the file was opened.
struct IniSetting {
  std::string section;
  std::string key;
  std::string value;
  bool operator==(const IniSetting&) const = default;
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  // nullptr when the file cannot be opened (missing, no access, not a file, bad name).
  virtual std::unique_ptr<LineReader> openForReading(const std::string& path) = 0;
  // Replaces the file's contents as a whole: afterwards the file holds either its old or its
  // new contents, never a mixture, also after a crash. Throws a Failure and leaves the old
  // contents when it cannot.
  virtual void replaceContents(const std::string& path, const std::string& contents) = 0;
  // CloseIni's write of an INI file: its new contents, and the settings the changes since
  // OpenIni made, in the order made, so that a store that writes later can merge them into the
  // file as it stands then. Without such a need: replaceContents.
  virtual void replaceIniFile(const std::string& path, const std::string& contents,
                              const std::vector<IniSetting>& settings) {
    (void)settings;
    replaceContents(path, contents);
  }
  // The whole file; nullopt when it cannot be opened. Throws a Failure when reading fails. A
  // store without a faster way gives its lines, each ended by LF.
  virtual std::optional<std::string> readContents(const std::string& path) {
    auto reader = openForReading(path);
    if (!reader) return std::nullopt;
    std::string all, line;
    while (reader->readLine(line)) all.append(line).push_back('\n');
    return all;
  }
  // Adds the bytes at the end of the file (created when missing) and returns once they are
  // durable. Throws a Failure when it cannot; the file then ends as it did before, wherever
  // the store can undo a partial write. A store without a faster way replaces the contents.
  virtual void appendDurably(const std::string& path, const std::string& bytes) {
    auto contents = readContents(path);
    if (!contents && exists(path))
      throw Failure(err::kPathFileAccess, "File cannot be read: " + path, "FileStore");
    replaceContents(path, contents.value_or(std::string()) + bytes);
  }
  // True when anything stands under the name, also a file that cannot be read or a folder, so
  // that a writer can tell a missing file from one it could not open. A store that cannot
  // tell answers false.
  virtual bool exists(const std::string& path) {
    (void)path;
    return false;
  }
  // A write that the caller gave up before it reached the store, because writing would lose
  // what the file holds (it could not be read); `path` is empty when it could not even be
  // named. A store that watches its writes counts it as a failed one.
  virtual void writeRefused(const std::string& path) { (void)path; }
  // Why a file that stands under the name cannot be read ("Not a regular file", "Permission
  // denied", ...), for a clear failure; empty when it can be or the store cannot tell.
  virtual std::string whyUnreadable(const std::string& path) {
    (void)path;
    return {};
  }
};

}  // namespace orlenta
