// Arbitrary values in every process variable the control reads, then a started and shown
// control driven by arbitrary touches, keys and public operations on the in-memory platform.
// Nothing may escape, every report must name a procedure of the control, and every save must
// leave a Program.ini that reads back to the table.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/variable_names.h"
#include "control/ini/ini_service.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace {

using namespace orlenta;

constexpr const char* kProgramIni = "/panel/Parameter/Program.ini";

// Aborting rather than returning is what makes libFuzzer count the run as a crash and keep the
// input that led to it.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "control_values_fuzz: %s\n", why.c_str());
  std::abort();
}

// The first draw picks the subtype and a second fills it: 3 gives a 32-bit integer, 12 falls to
// the default and gives a string of at most 64 bytes. Once the input is used up, the draw yields
// its lower bound 0, so the remaining variables get a default-constructed Variant.
Variant anyValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 12)) {
    case 0:
      return Variant();
    case 1:
      return Variant::null();
    case 2:
      return Variant(in.ConsumeIntegral<int16_t>());
    case 3:
      return Variant(in.ConsumeIntegral<int32_t>());
    case 4:
      return Variant(in.ConsumeFloatingPoint<float>());
    case 5:
      return Variant(in.ConsumeFloatingPoint<double>());
    case 6:
      // Takes any 16-bit pattern, so the control also meets Booleans other than 0 and -1.
      return Variant(Variant::Boolean{in.ConsumeIntegral<int16_t>()});
    case 7:
      return Variant(in.ConsumeIntegral<uint8_t>());
    case 8:
      return Variant(Variant::Currency{in.ConsumeIntegral<int64_t>()});
    case 9:
      return Variant(Variant::Date{in.ConsumeFloatingPoint<double>()});
    case 10:
      return Variant(Variant::ErrorCode{in.ConsumeIntegral<int32_t>()});
    case 11:
      return Variant(Variant::Object());
    default:
      return Variant(in.ConsumeRandomLengthString(64));
  }
}

// Five single names and, for each level 1 to 5, a password, a keyboard and three key switch names:
// 5 + 5 * 5 = 30. The order decides which input bytes reach which variable, so reordering changes
// what a stored input means.
std::vector<std::string> variableNames() {
  std::vector<std::string> names = {vars::kAktuelleMaschine, vars::kPasswortStufe,
                                    vars::kAufloesung, vars::kArabisch, vars::kHintergrundgrafik};
  for (int16_t i = 1; i <= 5; ++i) {
    names.push_back(vars::passwort(i));
    names.push_back(vars::tastatur(i));
    for (int k = 1; k <= 3; ++k) names.push_back(vars::schluessel(i, k));
  }
  return names;
}

const char* const kKeyArrays[] = {"Tastatur", "SchlüsselSchalter1", "SchlüsselSchalter2",
                                  "SchlüsselSchalter3"};

// One operator action or container call.
void act(FuzzedDataProvider& in, memory::MemorySite& site, Orlenta& control) {
  // Drawn on every call, even for actions that ignore it. Values outside 1 to 5 are clamped to a
  // valid element index: -1 becomes 1 and 7 becomes 5.
  const int level = in.ConsumeIntegralInRange(-1, 7);
  const int i = std::clamp(level, 1, 5);
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
      site.label("PasswortAusgabe", i).raiseClick();
      break;
    case 1:
      site.key(kKeyArrays[in.ConsumeIntegralInRange(0, 3)], i).raiseClick();
      break;
    case 2:
      site.key("PseudoTaste").keyPress(in.ConsumeIntegral<int16_t>());
      break;
    case 3:
      site.key("PseudoTaste").keyDown(in.ConsumeIntegral<int16_t>());
      break;
    case 4:
      site.footer->raiseTasteClick(in.ConsumeIntegral<int16_t>());
      break;
    case 5:
      control.WerteSchreiben();
      break;
    case 6:
      control.WerteLesen();
      break;
    case 7: {
      // Drawn in declarations, not inside the call: the evaluation order of arguments is
      // unspecified, and an input must replay the same way with every compiler.
      int16_t a = in.ConsumeIntegral<int16_t>(), b = in.ConsumeIntegral<int16_t>();
      control.KeyClick(a, b);
      break;
    }
    case 8: {
      Variant x1 = anyValue(in), y1 = anyValue(in), x2 = anyValue(in);
      int16_t y2 = in.ConsumeIntegral<int16_t>();
      control.Rahmen(x1, y1, x2, y2);
      break;
    }
    default: {
      int16_t on = in.ConsumeIntegral<int16_t>();
      control.FußzeileFreigabe(on);
      break;
    }
  }
}

// The last save's Program.ini reads back, through the INI service, as the saved flags; a value
// the screen neither read nor was given is not written, so only the known ones are compared.
void checkProgramIni(memory::MemoryPlatform& mp, const InstanceState& s) {
  // A run that left no Program.ini has nothing to compare.
  auto it = mp.files.files.find(kProgramIni);
  if (it == mp.files.files.end()) return;
  // A second platform holding just this file makes the values come from the saved bytes, not from
  // anything the first one still has in memory.
  memory::MemoryPlatform reader;
  reader.files.files[kProgramIni] = it->second;
  Context ctx(reader.platform());
  if (!ini::OpenIni(ctx, kProgramIni, false, false)) fail("Program.ini does not read back");
  for (int16_t i = 1; i <= 5; ++i) {
    const std::string section = "Password" + std::to_string(i);
    const std::string flag = ini::InputIniString(ctx, section, "Keyboard", false);
    if ((s.known(i) & kKeyboardValue) != 0 &&
        flag != (s.TastaturFreigabe(i) != 0 ? "true" : "false"))
      fail("flag not saved");
    // A password containing CR or LF cannot stand on one INI line, so it is exempt; others must
    // match after trimming.
    const std::string& pw = s.Passwort(i);
    if ((s.known(i) & kPasswordValue) != 0 && pw.find_first_of("\r\n") == std::string::npos &&
        ini::InputIniString(ctx, section, "Word", false) != trimBlanks(pw))
      fail("password not saved as it stands");
  }
  ini::CloseIni(ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  memory::MemoryPlatform mp;
  mp.files.files["/panel/Orlenta/Orlenta.ini"] =
      "[Machine3]\r\nF1=TRUE\r\nF10=TRUE\r\n[Footer]\r\nF1=a.wmf\r\nF3=Orlenta\\\r\nF10=b.wmf\r\n";
  // The variables are filled before the control exists, so Initialize and Show already meet the
  // arbitrary values.
  for (const std::string& name : variableNames()) mp.set(name, anyValue(in));
  Context ctx(mp.platform());
  auto site = mp.createSite();
  {
    // The inner scope destroys the control before the reports are examined, so those raised by
    // Terminate or destruction count too.
    Orlenta control(ctx, site->container());
    try {
      control.Initialize();
      control.Show();
      // At most 32 actions, ending early when the input runs out, since further draws would only
      // repeat the lowest choice.
      for (int n = 0; n < 32 && in.remaining_bytes() > 0; ++n) act(in, *site, control);
      // A last save brings the file level with the state that checkProgramIni compares it to.
      control.WerteSchreiben();
    } catch (...) {
      fail("a failure left a handler");
    }
    checkProgramIni(mp, control.state());
    control.Terminate();
  }
  // Searching backwards from position 0 tests for a prefix: each report must start with exactly
  // this text, and its description may have at most 200 bytes.
  for (const auto& r : mp.objects.reports)
    if (r.text.rfind("###U:### ###B:false### ###F:0###", 0) != 0 || r.description.size() > 200)
      fail("report " + r.text);
  return 0;
}
