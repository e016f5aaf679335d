#include "app/preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/temporary_folder.h"
#include "base/failure.h"
#include "base/variable_names.h"
#include "check/display_config.h"
#include "check/folder_files.h"
#include "hosts/qt/key_translation.h"
#include "hosts/qt/keypad.h"
#include "hosts/qt/panel_host.h"
#include "model/display_config_entry.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

// One screen as the preview renders it: the options, and what a preview adds to them.
struct Shot {
  std::vector<Setting> settings;
  bool keypad = false;
  int entry = 0;
  QString label;  // on the contact sheet
};

// The screen of one shot on the copy; its message boxes are answered at once and said on
// standard error. A null image when the copy cannot be used.
QImage render(const QString& copy, const Shot& shot) {
  qt::PanelHost::Options hostOptions;
  hostOptions.answerMessages = true;
  qt::PanelHost host(copy.toStdString(), hostOptions);
  for (const Setting& s : shot.settings) host.variables().assign(s.variable, settingValue(s));
  host.saveVariables();
  qt::attachKeypad(host, shot.keypad);
  host.start();
  host.show();
  // The controller's values, once its thread has read them.
  host.session().settleController();
  if (shot.entry != 0) qt::touchAtCentre(host.widget("PasswortAusgabe", shot.entry));
  QCoreApplication::processEvents();
  const QImage image = host.screenshot();
  const QString at = shot.label.isEmpty() ? QString() : " (" + shot.label + ")";
  for (const std::string& message : host.messages())
    print("orlenta-panel: message" + at + ": " + qt::shown(message));
  host.terminate();
  return image;
}

// The copy the preview renders on; nullptr, said, when the folder cannot be copied.
std::unique_ptr<QTemporaryDir> previewCopy(const QString& folder) {
  std::string why;
  auto copy = copyPanelFolderTemporarily(folder, "orlenta-preview", why);
  if (!copy) print("orlenta-panel: " + QString::fromStdString(why));
  return copy;
}

int written(const QImage& image, const QString& file, const QString& what) {
  if (!image.save(file, "PNG")) {
    print("orlenta-panel: cannot write " + file);
    return 1;
  }
  print("orlenta-panel: " + what + " written to " + file + " (" + QString::number(image.width()) +
        " x " + QString::number(image.height()) + ")");
  return 0;
}

// The languages the folder has a file for (Language/CODE.ini), in the order of their codes.
QStringList languagesOf(const QString& folder) {
  QStringList codes;
  const QRegularExpression code("^([a-z]{2,3})\\.ini$");
  for (const QString& name : QDir(folder + "/Language").entryList(QDir::Files, QDir::Name)) {
    const auto match = code.match(name);
    if (match.hasMatch()) codes << match.captured(1);
  }
  return codes;
}

// The machines with a section of their own in the display configuration, in file order.
std::vector<int> machinesOf(const QString& folder) {
  const runtime::PanelFolder panel(folder.toStdString());
  const auto path = panel.resolve(runtime::kDisplayConfigFile);
  try {
    const auto lines = path ? check::readLines(panel, *path) : std::nullopt;
    if (lines) return check::readDisplayConfig(*lines).machines();
  } catch (const Failure&) {
  }
  return {};
}

constexpr int kResolutions[] = {1280, 1024, 800};

QString resolutionLabel(int width) {
  const int height = width == 1280 ? 1024 : width * 3 / 4;
  return QString::number(width) + " × " + QString::number(height);
}

// The rows of the sheet, each a row of shots at the three resolutions: every machine in every
// language, then the keypad in every language, the password entry of level 1 open.
std::vector<std::vector<Shot>> sheetRows(const Options& options, const QStringList& languages,
                                         const std::vector<int>& machines) {
  using Kind = Setting::Kind;
  std::vector<std::vector<Shot>> rows;
  auto row = [&](const QString& what, const QString& language, std::vector<Setting> extra,
                 bool keypad) {
    std::vector<Shot> shots;
    for (int width : kResolutions) {
      Shot shot{options.settings, keypad, keypad ? std::max(options.entry, 1) : options.entry,
                what + " · " + language + " · " + resolutionLabel(width)};
      for (const Setting& s : extra) shot.settings.push_back(s);
      shot.settings.push_back({runtime::hostvars::kSprache, Kind::Text, language});
      shot.settings.push_back({vars::kArabisch, Kind::Boolean, language == "ar" ? "1" : "0"});
      shot.settings.push_back({vars::kAufloesung, Kind::Integer, QString::number(width)});
      shots.push_back(std::move(shot));
    }
    rows.push_back(std::move(shots));
  };
  for (int machine : machines)
    for (const QString& language : languages)
      row("Machine " + QString::number(machine), language,
          {{vars::kAktuelleMaschine, Kind::Integer, QString::number(machine)}}, options.keypad);
  // The keypad opens for an operator who may edit level 1.
  for (const QString& language : languages)
    row("Keypad", language,
        {{vars::kPasswortStufe, Kind::Integer, "5"},
         {runtime::hostvars::kBearbeitungErlaubt, Kind::Boolean, "1"}},
        true);
  return rows;
}

// Each screen at half its size, so that the sheet stays a picture one can open; the sizes of
// the three resolutions keep their proportions.
constexpr int kScale = 2;
constexpr int kGap = 16;
constexpr int kLabelHeight = 28;

QImage sheetOf(const std::vector<std::vector<QImage>>& images,
               const std::vector<std::vector<Shot>>& rows) {
  int width = kGap, height = kGap;
  for (int w : kResolutions) width += w / kScale + kGap;
  for (const auto& row : images) {
    int tallest = 0;
    for (const QImage& image : row) tallest = std::max(tallest, image.height() / kScale);
    height += kLabelHeight + tallest + kGap;
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  int y = kGap;
  for (size_t r = 0; r < images.size(); ++r) {
    int x = kGap, tallest = 0;
    for (size_t c = 0; c < images[r].size(); ++c) {
      const QImage& image = images[r][c];
      painter.setPen(Qt::black);
      painter.drawText(QRect(x, y, kResolutions[c] / kScale, kLabelHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, rows[r][c].label);
      const QSize size = image.size() / kScale;
      painter.drawImage(QRect(QPoint(x, y + kLabelHeight), size), image);
      tallest = std::max(tallest, size.height());
      x += kResolutions[c] / kScale + kGap;
    }
    y += kLabelHeight + tallest + kGap;
  }
  return sheet;
}

}  // namespace

int renderScreenshot(const Options& options, const QString& folder) {
  const auto copy = previewCopy(folder);
  if (!copy) return 2;
  const QImage image = render(copy->path(), {options.settings, options.keypad, options.entry, {}});
  return written(image, options.screenshot, "screen");
}

int renderContactSheet(const Options& options, const QString& folder) {
  const QStringList languages = languagesOf(folder);
  const std::vector<int> machines = machinesOf(folder);
  if (languages.isEmpty() || machines.empty()) {
    print(
        "orlenta-panel: the contact sheet needs a language file (Language/*.ini) and a "
        "[MachineN] section in Orlenta/Orlenta.ini: " +
        folder);
    return 2;
  }
  const auto copy = previewCopy(folder);
  if (!copy) return 2;
  const auto rows = sheetRows(options, languages, machines);
  std::vector<std::vector<QImage>> images;
  for (const auto& row : rows) {
    images.emplace_back();
    for (const Shot& shot : row) images.back().push_back(render(copy->path(), shot));
  }
  return written(sheetOf(images, rows), options.contactSheet, "contact sheet");
}

}  // namespace orlenta::app
