#include <string>

#include "base/single.h"
#include "base/text.h"
#include "base/variable_names.h"
#include "control/editing/password_policy.h"
#include "control/ini/ini_service.h"
#include "control/layout/design_layout.h"
#include "control/settings/settings.h"
#include "control/shell/screen.h"
#include "control/support/procedure.h"

namespace orlenta {

namespace {

constexpr uint8_t kLevelPictureKey = 3;  // shows the operator's level

// The screen frame at the design resolution: from below the heading to above the footer.
constexpr float kFrameTop = 2235;
constexpr float kFrameWidth = design::kDesignWidth;
constexpr float kFrameBottom = 13695;

std::string keyEntry(int16_t key) {
  return "F" + std::to_string(key);
}

// Keys 1 to 10: in use, picture and code, read anew on every show.
void readKey(Instance& in, Procedure& p, int16_t i) {
  Context& ctx = in.ctx;
  InstanceState& s = in.s;
  p.step([&] {
    s.FussTasten(i).Belegt = ini::InputIniBoolean(
        ctx, kMachineSectionPrefix + std::to_string(s.AktuelleMaschine), keyEntry(i), false);
  });
  if (p.when([&] { return s.FussTasten(i).Belegt != 0; }))
    p.step([&] {
      s.FussTasten(i).Bild = ini::InputIniString(ctx, kFooterSection, keyEntry(i), true);
    });
  else
    p.step([&] {
      s.FussTasten(i).Bild = "Standard\\empty_" + ctx.resolution.AufloesungText + ".gif";
    });
  // Every key gets its code, in use or not.
  p.step([&] { element(in.el.Fußzeile).setKeyCode(static_cast<uint8_t>(i), normalKeyCode(s, i)); });
}

// The service picture or the drawn frame, as "Ch-1.param_client<.hintergrundgrafik>" says. A
// variable that cannot be read or taken as a Boolean gets the service picture.
void background(Instance& in, Procedure& p) {
  Context& ctx = in.ctx;
  if (p.when([&] { return toBoolean(ctx.variables().GetValue(vars::kHintergrundgrafik)) != 0; })) {
    p.step([&] {
      element(in.surface)
          .setPicture(HoleBild(ctx, "Standard\\service_" + ctx.resolution.AufloesungText + ".bmp"));
    });
  } else {
    p.step([&] {
      const ResolutionValues& r = ctx.resolution;
      Variant x1 = int16_t{0};
      Variant y1 = f32::mul(kFrameTop, r.FaktorY);
      Variant x2 = f32::mul(kFrameWidth, r.FaktorX);
      int16_t y2 = toInteger(Variant(f32::mul(kFrameBottom, r.FaktorY)));
      Rahmen(in, x1, y1, x2, y2);
    });
  }
}

// Only keys in use with a picture name get picture and enabling; FußzeileFreigabe has already
// enabled them, a blank name leaves the picture they had.
void showKey(Instance& in, Procedure& p, int16_t i) {
  const FussTaste* key = nullptr;
  std::string picture;
  if (p.when([&] {
        key = &in.s.FussTasten(i);
        picture = std::string(trimBlanks(key->Bild));
        return key->Belegt != 0 && !picture.empty();
      })) {
    const auto n = static_cast<uint8_t>(i);
    p.step([&] { element(in.el.Fußzeile).setKeyPicture(n, picture); });
    p.step([&] { element(in.el.Fußzeile).setKeyEnabled(n, true); });
  }
}

// The password policy, off unless [Passwords] sets it; a missing entry is no message.
PasswordPolicy readPolicy(Context& ctx) {
  auto entry = [&](const char* key) -> std::optional<std::string> {
    std::string value = ini::FindeIniEintrag(ctx, kPasswordsSection, key, false);
    if (value.empty()) return std::nullopt;
    return value;
  };
  return passwordPolicyOf(entry(kMinLengthKey), entry(kDistinctKey), entry(kConfirmKey));
}

}  // namespace

void UserControl_Show(Instance& in) {
  Context& ctx = in.ctx;
  InstanceState& s = in.s;
  Procedure p(ctx, __func__);
  s.shown = true;

  // A missing file is no message of its own: the lookups below report what they miss.
  p.step([&] { ini::OpenIni(ctx, s.OCXName + "\\" + s.OCXName + ".ini", true, false); });
  p.loop(
      kFirstKey, [] { return kLastConfiguredKey; }, 1, [&](int16_t i) { readKey(in, p, i); });

  std::string f3;
  p.step([&] { f3 = ini::InputIniString(ctx, kFooterSection, keyEntry(kLevelPictureKey), true); });
  p.step([&] {
    s.FussTasten(kLevelPictureKey).Bild =
        f3 + std::to_string(s.AktuelleStufe) + "_" + ctx.resolution.AufloesungText + ".gif";
  });
  p.step([&] { s.BildPfad = f3; });
  p.step([&] { s.policy = readPolicy(ctx); });
  p.step([&] { ini::CloseIni(ctx); });

  p.step([&] { WerteLesen(in); });

  p.step([&] { element(in.surface).setPersistentDrawing(true); });
  background(in, p);
  p.step([&] { element(in.surface).setPersistentDrawing(false); });

  p.step([&] {
    int16_t freigabe = kTrue;
    FußzeileFreigabe(in, freigabe);
  });
  p.loop(
      kFirstKey, [] { return kLastConfiguredKey; }, 1, [&](int16_t i) { showKey(in, p, i); });
  p.step([&] { element(in.el.Fußzeile).setKeyPicture(kEscKey, exitPicture(in)); });
  p.step([&] { element(in.el.Fußzeile).setKeyEnabled(kEscKey, true); });

  p.step([&] { element(in.el.PseudoTaste).setFocus(); });
}

}  // namespace orlenta
