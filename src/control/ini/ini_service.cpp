// The INI file service's six operations on the process-wide tables.
//
// Where the behaviour is open, each choice keeps the file on disk as it was:
// - OpenIni while a file is still open (only after a CloseIni whose write failed) returns
//   False and gives up that file's unsaved changes; the failed save left the file with its
//   old contents. It then reads the requested file afresh, as any open does, so that the
//   caller's lookups and its next CloseIni work on that file's own tables: one failed save
//   does not spoil the next show or the next save.
// - A failure inside the reading loop passes to the caller with IniOffen False; the partial
//   tables still answer lookups but are never written.
// - A failing ResolvePath is reported under "OpenIni". IniDatei is then the name as passed,
//   never an earlier file's full name; nothing is opened, the file counts as not found and the
//   tables are never written.
// - A CloseIni that refuses to write changed tables tells the file store (writeRefused), so
//   that a host which tells the operator about failed writes tells this one too.
// - A file that cannot be read although something stands under its name (no read permission,
//   a folder) counts as not found, and CloseIni never replaces it.
// - Limits: a file with more than 1000 sections or 10000 entries fails inside the reading
//   loop. An OutputIni beyond them fails, changes nothing, and keeps the next CloseIni from
//   writing: the file keeps all its old settings rather than a part of the new ones.
// - Numbers are stored in the shortest invariant form that reads back as the same value.
// - Lines may end in CRLF, LF or a lone CR, the last one also without an end; they are
//   written back with their bytes as read, each ended by CRLF.
// - OutputIni refuses a line break in the value or a name, a "]" in a section name and a "="
//   or "[" in a key, which would read back as other lines; the tables stay unchanged.

#include "control/ini/ini_service.h"

#include <memory>
#include <new>
#include <string>

#include "base/text.h"
#include "control/ini/ini_reading.h"
#include "control/ini/ini_store.h"
#include "control/ini/ini_tables.h"
#include "control/ini/ini_value.h"
#include "control/ini/ini_written_form.h"
#include "control/support/procedure.h"

namespace orlenta::ini {

namespace {

// `why`: the reason the file could not be read, when that is why.
Failure notRewritten(const std::string& why) {
  if (!why.empty())
    return Failure(err::kPathFileAccess, "INI file left as it was: it cannot be read: " + why,
                   kOwnSource);
  return Failure(err::kPathFileAccess,
                 "INI file left as it was: the tables do not hold all of it and of its changes",
                 kOwnSource);
}

}  // namespace

IniTables& iniTablesOf(Context& ctx) {
  if (!ctx.iniTables) ctx.iniTables = std::make_shared<IniTables>();
  return *ctx.iniTables;
}

bool OpenIni(Context& ctx, const std::string& name, bool resolve, bool message) {
  Procedure p(ctx, __func__);
  IniTables* tables = nullptr;
  p.step([&] { tables = &iniTablesOf(ctx); });
  if (tables == nullptr) return false;
  IniTables& t = *tables;
  // Every open starts from empty tables that are not the file's own until it is read.
  const auto forget = [&] {
    t.clear();
    t.IniGeaendert = kFalse;
    t.origin = IniOrigin::None;
    t.unreadableBecause.clear();
  };
  // A file still open (its write failed) is given up; the requested one is read all the same.
  const bool wasOpen = t.IniOffen != 0;
  t.IniOffen = kFalse;

  bool named = false;
  p.step([&] {
    t.IniDatei = name;
    if (resolve) t.IniDatei = ctx.panel().ResolvePath(name);
    named = true;
  });

  forget();
  t.unnamed = !named;
  // Line by line, as the store gives them: a failure while reading passes to the caller with
  // the lines before it in the tables.
  std::unique_ptr<LineReader> reader;
  if (named) p.step([&] { reader = ctx.files().openForReading(t.IniDatei); });

  if (!reader) {
    if (message) p.step([&] { ctx.messages().showMessage("File '" + t.IniDatei + "' not found"); });
    if (named)
      p.step([&] {
        if (!ctx.files().exists(t.IniDatei))
          t.origin = IniOrigin::New;
        else
          t.unreadableBecause = ctx.files().whyUnreadable(t.IniDatei);
      });
    t.IniOffen = kTrue;
    return false;
  }

  try {
    std::string line;
    while (reader->readLine(line)) readLine(t, line);
  } catch (const std::bad_alloc&) {
    throw failure(err::kOutOfMemory);
  }
  reader.reset();
  t.origin = IniOrigin::File;
  t.IniOffen = kTrue;
  return !wasOpen;
}

void CloseIni(Context& ctx) {
  Procedure p(ctx, __func__);
  IniTables* tables = nullptr;
  p.step([&] { tables = &iniTablesOf(ctx); });
  if (tables == nullptr || tables->IniOffen == 0) return;
  IniTables& t = *tables;
  if (t.IniGeaendert != 0) {
    if (t.origin == IniOrigin::None) {
      t.IniOffen = kFalse;
      const Failure refused = notRewritten(t.unreadableBecause);
      ctx.files().writeRefused(t.unnamed ? std::string() : t.IniDatei);
      throw refused;
    }
    // A failed write leaves IniOffen True, so that a later CloseIni can try again.
    try {
      ctx.files().replaceIniFile(t.IniDatei, writtenForm(t), t.settings);
    } catch (const std::bad_alloc&) {
      throw failure(err::kOutOfMemory);
    }
  }
  t.IniOffen = kFalse;
}

std::string FindeIniEintrag(Context& ctx, const std::string& section, const std::string& key,
                            bool message) {
  Procedure p(ctx, __func__);
  IniTables* t = nullptr;
  std::string result;
  bool found = false;
  p.step([&] {
    t = &iniTablesOf(ctx);
    const int16_t e = t->findEntry(t->findSection(section), key);
    if (e == 0) return;
    result = t->IniEintraege(e).Wert;
    found = true;
  });
  if (!found && message)
    p.step([&] {
      ctx.messages().showMessage("Section [" + section + "] or Entry '" + key + "' in file '" +
                                 (t != nullptr ? t->IniDatei : std::string()) + "' not found");
    });
  return result;
}

std::string InputIniString(Context& ctx, const std::string& section, const std::string& key,
                           bool message) {
  Procedure p(ctx, __func__);
  std::string result;
  p.step([&] { result = FindeIniEintrag(ctx, section, key, message); });
  return result;
}

int16_t InputIniBoolean(Context& ctx, const std::string& section, const std::string& key,
                        bool message) {
  Procedure p(ctx, __func__);
  int16_t result = kFalse;
  p.step([&] {
    result = boolean16(upperCase(FindeIniEintrag(ctx, section, key, message)) == "TRUE");
  });
  return result;
}

void OutputIni(Context& ctx, const Variant& value, const std::string& section,
               const std::string& key) {
  Procedure p(ctx, __func__);
  p.step([&] {
    if (!storableType(value.type()))
      ctx.messages().showMessage("Ini Save:  wrong data type  " +
                                 std::to_string(static_cast<int>(value.type())));
  });
  std::string text;
  p.step([&] { text = valueText(value); });
  p.step([&] {
    IniTables& t = iniTablesOf(ctx);
    // Room for the setting first, so that a stored value is never missing from the settings.
    IniSetting setting{section, key, std::string(trimBlanks(text))};
    if (t.settings.size() == t.settings.capacity()) t.settings.reserve(2 * t.settings.size() + 8);
    storeSetting(t, setting.section, setting.key, setting.value);
    t.settings.push_back(std::move(setting));
  });
}

}  // namespace orlenta::ini
