#include "control/support/procedure.h"

#include <limits>

#include "base/indexed.h"

namespace orlenta {

void Procedure::report(const Failure& f) noexcept {
  if (f.isRepeated()) return;
  try {
    ErrMessage(ctx_, static_cast<double>(f.number()), f.description(), f.source(), name_);
  } catch (...) {
    // A reporter that cannot reach its server loses that one report; the procedure goes on.
  }
}

std::string reportText(const ReporterState& state, const std::string& Prozedur) {
  return "###U:" + state.ErrFeldU + "### ###B:" + (state.ErrFeldB != 0 ? "true" : "false") +
         "### ###F:" + std::to_string(state.ErrFeldF) + "###" + Prozedur;
}

void ErrMessage(Context& ctx, double Nummer, const std::string& Beschreibung,
                const std::string& Quelle, const std::string& Prozedur) {
  ReporterState& r = ctx.reporter;
  bool created = false;
  if (r.ErrAnzahl == 0 || !r.ErrServer) {
    r.ErrServer = nullptr;
    r.ErrServer = ctx.objects().createErrMessageServer();
    created = true;
  }
  element(r.ErrServer.get())
      .ErrMessage(Nummer, Beschreibung, Quelle, reportText(r, Prozedur), created);
  // The count stops at its 16-bit maximum: it only needs to stay above 0 once a report went out.
  if (r.ErrAnzahl < std::numeric_limits<int16_t>::max()) ++r.ErrAnzahl;
}

PicturePtr HoleBild(Context& ctx, const std::string& Dateiname) {
  try {
    return ctx.pictures().load(ctx.panel().ResolvePath(Dateiname));
  } catch (...) {
  }
  try {
    ctx.messages().showMessage("Picture '" + ctx.panel().ResolvePath(Dateiname) +
                               "' can not be loaded !");
  } catch (...) {
  }
  return nullptr;
}

}  // namespace orlenta
