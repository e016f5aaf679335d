#pragma once
// The process-wide context: everything that all instances of the control in one process share.
// The host creates one and passes it to every instance; a test makes a fresh one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/system.h"

namespace orlenta {

namespace ini {
class IniTables;
}

// The outside world as the host provides it. The host keeps these objects alive for as long
// as the context lives.
struct Platform {
  ObjectFactory* objects = nullptr;
  ScreenMetrics* screen = nullptr;
  ComponentFile* component = nullptr;
  MessageBoxes* messages = nullptr;
  PictureLoader* pictures = nullptr;
  FileStore* files = nullptr;
};

// The resolution values, 0, empty or False until HoleAufloesung first runs.
struct ResolutionValues {
  int16_t Aufloesung = 0;
  std::string AufloesungText;
  float FaktorX = 0;
  float FaktorY = 0;
  float TwipsProPixelX = 0;
  float TwipsProPixelY = 0;
  int16_t Arabisch = 0;
};

// The error reporter's module state.
struct ReporterState {
  std::shared_ptr<ErrMessageServer> ErrServer;
  int16_t ErrAnzahl = 0;
  std::string ErrFeldU;
  int16_t ErrFeldB = 0;
  int32_t ErrFeldF = 0;
};

class Context {
 public:
  explicit Context(Platform platform) : platform_(platform) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The service objects, created on first use; a failed creation throws and is tried again
  // at the next use.
  VariableAccess& variables();
  PanelServices& panel();

  ScreenMetrics& screen();
  ComponentFile& component();
  MessageBoxes& messages();
  PictureLoader& pictures();
  FileStore& files();
  ObjectFactory& objects();

  ResolutionValues resolution;
  ReporterState reporter;
  // The INI file service's tables, created by the service on its first use.
  std::shared_ptr<ini::IniTables> iniTables;

  // The names of the procedures running now, innermost last: lets a host or a test tell which
  // procedure made a platform call.
  std::vector<const std::string*> running;
  const std::string& currentProcedure() const;

 private:
  Platform platform_;
  std::shared_ptr<VariableAccess> variables_;
  std::shared_ptr<PanelServices> panel_;
};

}  // namespace orlenta
