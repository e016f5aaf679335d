/*
 * Consults the fault settings before passing work to the wrapped store; an opened reader keeps
 * consulting them, so a fault can also strike between lines.
 */
#include "runtime/files/checked_files.h"

namespace orlenta::runtime {

namespace {
class CheckedReader : public LineReader {
 public:
  CheckedReader(std::unique_ptr<LineReader> reader, Faults& faults, std::string path)
      : reader_(std::move(reader)), faults_(faults), path_(std::move(path)) {}
  bool readLine(std::string& line) override {
    // Runs before the end of the file is known, so even an empty file can raise the fault.
    faults_.check("read", path_);
    return reader_->readLine(line);
  }

 private:
  std::unique_ptr<LineReader> reader_;
  // Held by reference: must outlive the reader.
  Faults& faults_;
  std::string path_;
};
}  // namespace

std::unique_ptr<LineReader> CheckedFiles::openForReading(const std::string& path) {
  if (faults_.fails("open", path)) return nullptr;
  auto reader = files_.openForReading(path);
  if (!reader) return nullptr;
  return std::make_unique<CheckedReader>(std::move(reader), faults_, path);
}

void CheckedFiles::replaceContents(const std::string& path, const std::string& contents) {
  // Comes first, so a fault raised here leaves the old contents untouched.
  faults_.check("write", path);
  files_.replaceContents(path, contents);
}

std::optional<std::string> CheckedFiles::readContents(const std::string& path) {
  if (faults_.fails("open", path)) return std::nullopt;
  auto contents = files_.readContents(path);
  // A file that yielded no contents returns nullopt without consulting "read".
  if (contents) faults_.check("read", path);
  return contents;
}

void CheckedFiles::appendDurably(const std::string& path, const std::string& bytes) {
  faults_.check("write", path);
  files_.appendDurably(path, bytes);
}

}  // namespace orlenta::runtime
