#include "base/variable_names.h"
#include "control/editing/editing.h"
#include "control/layout/design_layout.h"
#include "control/settings/level_columns.h"
#include "control/shell/placement_steps.h"
#include "control/shell/screen.h"
#include "control/support/resolution.h"

namespace orlenta {

namespace {

// What a column above the operator's level shows in place of its password mask.
constexpr const char* kLockedCaption = "#####";

// Columns above the operator's level cannot be operated for the whole life of the instance.
void disableColumn(Instance& in, Procedure& p, int16_t i) {
  HostedElements& el = in.el;
  p.step([&] { element(el.Kopf(i)).setEnabled(false); });
  enableColumn(in, p, i, false);
  p.step([&] { element(el.PasswortAusgabe(i)).setCaption(kLockedCaption); });
}

std::string lockPicture(const Instance& in) {
  const std::string& name = in.s.OCXName;
  return name + "\\" + name + "_Schloss_" + in.ctx.resolution.AufloesungText + ".gif";
}

}  // namespace

void UserControl_Initialize(Instance& in) {
  Context& ctx = in.ctx;
  InstanceState& s = in.s;
  Procedure p(ctx, __func__);

  p.step([&] { s.OCXName = HoleOCXNamen(ctx); });
  p.step([&] { ctx.variables().SetValue(vars::kOcxName, s.OCXName); });
  p.step(
      [&] { s.AktuelleMaschine = toInteger(ctx.variables().GetValue(vars::kAktuelleMaschine)); });
  p.step([&] { s.Geaendert = kFalse; });
  p.step([&] { s.OkEscAktiv = kFalse; });
  p.step([&] { s.BearbeitungErlaubt = boolean16(ctx.panel().QueryPermission()); });
  p.step([&] { s.AktuelleStufe = toInteger(ctx.variables().GetValue(vars::kPasswortStufe)); });
  p.loop(
      kFirstKey, [] { return int16_t{kEscKey}; }, 1,
      [&](int16_t k) { p.step([&] { s.TastenFarben(k) = kLightGrey; }); });
  p.loop(
      kLastLevel, [&] { return fromExistingColumn(p, i16::add(s.AktuelleStufe, 1)); }, -1,
      [&](int16_t i) { disableColumn(in, p, i); });

  p.step([&] { HoleAufloesung(ctx, startup::kDesignResolution); });
  p.step([&] { element(in.surface).setHeight(design::kDesignHeight * ctx.resolution.FaktorY); });
  p.step([&] { element(in.surface).setWidth(design::kDesignWidth * ctx.resolution.FaktorX); });
  startup::placeFixedElements(in, p);

  // Both gaps are horizontal distances, only brought onto whole pixels, never scaled.
  int16_t ZeilenAbstand = 0;
  int16_t SpaltenAbstand = 0;
  p.step([&] {
    ZeilenAbstand =
        KorrekturTwipPix(ctx, 90, kTrue, startup::kTwipsPerPixel, startup::kTwipsPerPixel);
  });
  p.step([&] {
    SpaltenAbstand =
        KorrekturTwipPix(ctx, 120, kTrue, startup::kTwipsPerPixel, startup::kTwipsPerPixel);
  });
  startup::placeGrid(in, p, ZeilenAbstand, SpaltenAbstand);

  // The cursor keys, PseudoTaste, Pseudo and VWLanguage stay where the design put them.
  p.step([&] { element(in.el.BeschImage).setPicture(HoleBild(ctx, lockPicture(in))); });
}

}  // namespace orlenta
