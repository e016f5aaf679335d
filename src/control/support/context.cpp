/*
 * Hands out the platform objects behind the context as references and tells which procedure is
 * running. The two service objects come from the object factory at first use; the pointer is set
 * only once creation returns, so after a throw the next call tries again.
 */
#include "control/support/context.h"

#include "base/failure.h"
#include "base/indexed.h"

namespace orlenta {

VariableAccess& Context::variables() {
  if (!variables_) variables_ = objects().createVariableAccess();
  return element(variables_.get());
}

PanelServices& Context::panel() {
  if (!panel_) panel_ = objects().createPanelServices();
  return element(panel_.get());
}

const std::string& Context::currentProcedure() const {
  // The returned reference needs a string that outlives the call when no procedure runs.
  static const std::string none;
  return running.empty() ? none : *running.back();
}

ObjectFactory& Context::objects() {
  return element(platform_.objects);
}
ScreenMetrics& Context::screen() {
  return element(platform_.screen);
}
ComponentFile& Context::component() {
  return element(platform_.component);
}
MessageBoxes& Context::messages() {
  return element(platform_.messages);
}
PictureLoader& Context::pictures() {
  return element(platform_.pictures);
}
FileStore& Context::files() {
  return element(platform_.files);
}

}  // namespace orlenta
