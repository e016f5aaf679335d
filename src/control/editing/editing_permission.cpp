#include <algorithm>

#include "base/text_keys.h"
#include "control/editing/editing.h"
#include "control/support/language_text.h"

namespace orlenta {

bool isOperableLevel(const InstanceState& s, int16_t Index) {
  return Index >= 1 && Index <= std::min(s.AktuelleStufe, kLastLevel);
}

// A text that cannot be fetched is reported by the step and no box is shown.
void tellEditingRefused(Instance& in, Procedure& p) {
  const std::optional<std::string> text = fetchText(in.el.VWLanguage, p, texts::kEditingRefused);
  if (text) p.step([&] { in.ctx.messages().showMessage(*text); });
}

}  // namespace orlenta
