#pragma once
// The runtime's two service objects and the maker's error-message server.

#include <memory>
#include <string>

#include "base/variant.h"

namespace orlenta {

// Process-variable access of the runtime.
class VariableAccess {
 public:
  virtual ~VariableAccess() = default;
  // The named variable takes the value at once.
  virtual void SetValue(const std::string& name, const Variant& value) = 0;
  virtual Variant GetValue(const std::string& name) = 0;
};

// Panel services of the runtime.
class PanelServices {
 public:
  virtual ~PanelServices() = default;
  // The full path under which a relative panel file is to be opened.
  virtual std::string ResolvePath(const std::string& name) = 0;
  // True when the operator now at the panel may change the password settings.
  virtual bool QueryPermission() = 0;
};

// The maker's error-message server, members "ErrMessage" and "CloseMe".
class ErrMessageServer {
 public:
  virtual ~ErrMessageServer() = default;
  virtual void ErrMessage(double number, const std::string& description, const std::string& source,
                          const std::string& reportText, bool createdForThisReport) = 0;
  virtual void CloseMe() = 0;
};

// Creates the outside objects from their registered classes; each may fail with 429.
class ObjectFactory {
 public:
  virtual ~ObjectFactory() = default;
  virtual std::shared_ptr<VariableAccess> createVariableAccess() = 0;
  virtual std::shared_ptr<PanelServices> createPanelServices() = 0;
  virtual std::shared_ptr<ErrMessageServer> createErrMessageServer() = 0;
};

}  // namespace orlenta
