#include <algorithm>

#include "control/editing/editing.h"

namespace orlenta {

bool isOperableLevel(const InstanceState& s, int16_t Index) {
  return Index >= 1 && Index <= std::min(s.AktuelleStufe, kLastLevel);
}

// A text that cannot be fetched is reported by the step and no box is shown.
void tellEditingRefused(Instance& in, Procedure& p) {
  p.step([&] {
    const std::string text = toText(element(in.el.VWLanguage).text("Standard.15000"));
    in.ctx.messages().showMessage(text);
  });
}

}  // namespace orlenta
