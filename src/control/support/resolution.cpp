#include "control/support/resolution.h"

#include <cmath>

#include "base/failure.h"
#include "base/int16.h"
#include "base/single.h"
#include "base/text.h"
#include "base/variable_names.h"
#include "control/support/procedure.h"

namespace orlenta {

namespace {

// The screen height that belongs to a resolution width; 0 for a width not in the table.
int16_t heightFor(int16_t width) {
  switch (width) {
    case 800:
      return 600;
    case 1024:
      return 768;
    case 1280:
      return 1024;
    default:
      return 0;
  }
}

// The twips of one pixel of the design, as the routines compare them: twips² / design twips.
float pixelStep(float twips, int16_t basisTwips) {
  return f32::div(twips * twips, static_cast<float>(basisTwips));
}

Dispatch& fontOf(Dispatch& object) {
  const Variant font = object.get("Font");
  const Variant::Object* o = font.get<Variant::Object>();
  if (o == nullptr || !*o) throw failure(err::kObjectNotSet);
  return **o;
}

bool isRuntimeText(const Dispatch& object) {
  return equalsIgnoringCase(object.className(), "VWSINDEX");
}

// One of Height, Left, Top, Width: the given value as it is, or the current one scaled and
// brought down onto whole pixels when the screen does not run at the design resolution.
void place(Procedure& p, Dispatch& object, std::string_view name, float value, bool scaled,
           float factor, float stepSize, float twips) {
  p.step([&] {
    if (value != 0) {
      object.put(name, value);
    } else if (scaled) {
      const float pixel = std::floor(f32::div(toSingle(object.get(name)) * factor, stepSize));
      object.put(name, f32::mul(pixel, twips));
    }
  });
}

void fitFont(Procedure& p, Dispatch& object, int16_t MinSchrift, int16_t BasisAufloesung,
             int16_t OhneSpiegelung) {
  const ResolutionValues& r = p.context().resolution;
  int16_t fontSize = 0;
  // A size that could not be read at all is not written: the element keeps the font it has.
  bool sizeRead = false;
  p.step([&] {
    fontSize = toInteger(fontOf(object).get("Size"));
    sizeRead = true;
  });
  if (r.Aufloesung != BasisAufloesung) {
    p.step([&] {
      const float scaled = r.FaktorY * toSingle(fontOf(object).get("Size"));
      fontSize = i16::narrow(static_cast<long long>(std::floor(scaled)));
      sizeRead = true;
    });
    if (fontSize < MinSchrift) fontSize = MinSchrift;
  }
  if (!sizeRead) return;
  if (isRuntimeText(object)) {
    p.step([&] { object.put("FontClass", "LSU" + std::to_string(fontSize)); });
    if (OhneSpiegelung == 0 && r.Arabisch != 0) {
      if (p.when([&] {
            const int16_t a = toInteger(object.get("Alignment"));
            return a >= 0 && a <= 2;
          }))
        p.step([&] { object.put("Alignment", i16::add(toInteger(object.get("Alignment")), 3)); });
    }
  } else {
    p.step([&] { fontOf(object).put("Size", static_cast<float>(fontSize)); });
  }
}

}  // namespace

std::string HoleOCXNamen(Context& ctx) {
  Procedure p(ctx, __func__);
  std::string name;
  p.step([&] {
    std::string file = ctx.component().fileName();
    const auto folderEnd = file.find_last_of("/\\");
    if (folderEnd != std::string::npos) file.erase(0, folderEnd + 1);
    const auto dot = file.find_last_of('.');
    if (dot != std::string::npos) file.erase(dot);
    name = std::move(file);
  });
  return name;
}

void HoleAufloesung(Context& ctx, int16_t BasisAufloesung) {
  Procedure p(ctx, __func__);
  ResolutionValues& r = ctx.resolution;
  int16_t designHeight = 0;
  p.step([&] { designHeight = heightFor(BasisAufloesung); });
  p.step([&] { r.Aufloesung = toInteger(ctx.variables().GetValue(vars::kAufloesung)); });
  if (p.when([&] { return r.Aufloesung > BasisAufloesung || r.Aufloesung < 800; }))
    p.step([&] { r.Aufloesung = BasisAufloesung; });
  p.step([&] { r.AufloesungText = std::to_string(r.Aufloesung); });
  p.step([&] { r.TwipsProPixelX = ctx.screen().twipsPerPixelX(); });
  p.step([&] { r.TwipsProPixelY = ctx.screen().twipsPerPixelY(); });
  p.step([&] {
    if (BasisAufloesung == 0) throw failure(err::kDivisionByZero);
    r.FaktorX = static_cast<float>(static_cast<double>(r.Aufloesung) / BasisAufloesung);
  });
  // A width between 800 and the design that is not in the table leaves FaktorY as it was; at
  // the first start-up there is none yet, and a factor of 0 would collapse the screen, so it
  // counts as the design vertically and says so.
  const int16_t height = heightFor(r.Aufloesung);
  if (height != 0) {
    p.step([&] {
      if (designHeight == 0) throw failure(err::kDivisionByZero);
      r.FaktorY = static_cast<float>(static_cast<double>(height) / designHeight);
    });
  } else if (r.FaktorY == 0) {
    r.FaktorY = 1;
    p.report(Failure(err::kInvalidCall,
                     "Resolution " + std::to_string(r.Aufloesung) +
                         " has no screen height of its own: the design height is used",
                     kOwnSource));
  }
  p.step([&] { r.Arabisch = toBoolean(ctx.variables().GetValue(vars::kArabisch)); });
}

void PosObjekt(Context& ctx, Dispatch& Objekt, float Hoehe, float Links, float Oben, float Breite,
               int16_t SchriftAnpassen, int16_t MinSchrift, int16_t BasisAufloesung,
               int16_t BasisTwipsX, int16_t BasisTwipsY, int16_t OhneSpiegelung) {
  Procedure p(ctx, __func__);
  const ResolutionValues& r = ctx.resolution;
  float fx = 0;
  float fy = 0;
  p.step([&] { fx = pixelStep(r.TwipsProPixelX, BasisTwipsX); });
  p.step([&] { fy = pixelStep(r.TwipsProPixelY, BasisTwipsY); });

  if (SchriftAnpassen == kTrue) fitFont(p, Objekt, MinSchrift, BasisAufloesung, OhneSpiegelung);

  const bool scaled = r.Aufloesung != BasisAufloesung;
  place(p, Objekt, "Height", Hoehe, scaled, r.FaktorY, fy, r.TwipsProPixelY);
  place(p, Objekt, "Left", Links, scaled, r.FaktorX, fx, r.TwipsProPixelX);
  place(p, Objekt, "Top", Oben, scaled, r.FaktorY, fy, r.TwipsProPixelY);
  place(p, Objekt, "Width", Breite, scaled, r.FaktorX, fx, r.TwipsProPixelX);
}

int16_t KorrekturTwipPix(Context& ctx, float Distanz, int16_t Waagerecht, int16_t BasisTwipsX,
                         int16_t BasisTwipsY) {
  Procedure p(ctx, __func__);
  const ResolutionValues& r = ctx.resolution;
  float stepSize = 0;
  int16_t result = 0;
  p.step([&] {
    stepSize = Waagerecht == kTrue ? pixelStep(r.TwipsProPixelX, BasisTwipsX)
                                   : pixelStep(r.TwipsProPixelY, BasisTwipsY);
  });
  p.step([&] {
    const float twips = std::floor(f32::div(Distanz, stepSize)) * std::floor(stepSize);
    result = toInteger(Variant(twips));
  });
  return result;
}

}  // namespace orlenta
