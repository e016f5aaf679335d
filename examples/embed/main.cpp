// orlenta-embed: a machine application of its own that shows the password screen inside its
// main window, with process variables and an editing permission that it keeps itself.
//
//   orlenta-embed --panel /srv/panel           the window, until it is closed
//   orlenta-embed --panel /srv/panel --once    shows it, saves once, says what it received

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/variable_names.h"
#include "hosts/qt/panel_host.h"
#include "runtime/files/panel_folder.h"

namespace {

using orlenta::Variant;

// The application's own process variables: the screen reads and writes these, not the
// panel folder's file.
class AppVariables : public orlenta::VariableAccess {
 public:
  void SetValue(const std::string& name, const Variant& value) override {
    values[name] = value;
    ++writes;
  }
  Variant GetValue(const std::string& name) override {
    auto it = values.find(name);
    return it == values.end() ? Variant() : it->second;
  }
  std::map<std::string, Variant> values;
  int writes = 0;
};

// The application decides who may edit; the panel folder still holds the screen's files.
class AppPermission : public orlenta::PanelServices {
 public:
  AppPermission(const orlenta::runtime::PanelFolder& folder, bool mayEdit)
      : folder_(folder), mayEdit_(mayEdit) {}
  std::string ResolvePath(const std::string& name) override {
    auto path = folder_.resolve(name);
    if (!path) throw orlenta::failure(orlenta::err::kBadFileName);
    return *path;
  }
  bool QueryPermission() override { return mayEdit_; }

 private:
  const orlenta::runtime::PanelFolder& folder_;
  bool mayEdit_;
};

std::shared_ptr<AppVariables> startingValues() {
  namespace vars = orlenta::vars;
  auto v = std::make_shared<AppVariables>();
  v->values[vars::kAktuelleMaschine] = Variant(int16_t{1});
  v->values[vars::kPasswortStufe] = Variant(int16_t{5});
  v->values[vars::kAufloesung] = Variant(int16_t{1024});
  v->values[vars::kArabisch] = Variant::boolean(false);
  v->values[vars::kHintergrundgrafik] = Variant::boolean(false);
  for (int16_t i = 1; i <= 5; ++i) {
    v->values[vars::passwort(i)] = Variant(std::string(4, static_cast<char>('0' + i)));
    v->values[vars::tastatur(i)] = Variant::boolean(true);
    for (int k = 1; k <= 3; ++k) v->values[vars::schluessel(i, k)] = Variant::boolean(false);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption panel("panel", "The panel folder with the screen's files.", "DIR");
  const QCommandLineOption once("once", "Show the screen, save the settings once and exit.");
  parser.addOption(panel);
  parser.addOption(once);
  parser.process(application);
  if (!parser.isSet(panel)) {
    std::fputs("orlenta-embed: --panel DIR is needed\n", stderr);
    return 2;
  }

  QMainWindow window;
  window.setWindowTitle("Machine 1 - access rights");
  auto* central = new QWidget(&window);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(new QLabel("Machine 1: passwords and access rights", central));
  auto* place = new QWidget(central);
  layout->addWidget(place);
  window.setCentralWidget(central);

  try {
    orlenta::qt::PanelHost::Options options;
    options.parent = place;
    orlenta::qt::PanelHost host(parser.value(panel).toStdString(), options);
    auto variables = startingValues();
    host.runtime().objects.embed(variables,
                                 std::make_shared<AppPermission>(host.runtime().folder, true));
    host.start();
    host.show();
    place->setMinimumSize(host.window()->size());
    window.show();
    if (!parser.isSet(once)) return QApplication::exec();

    QApplication::processEvents();
    host.control()->WerteSchreiben();
    const bool own = host.control()->state().AktuelleStufe == 5 && variables->writes >= 20;
    std::printf(
        "orlenta-embed: screen %d x %d inside the window, %d values written to the "
        "application's own variables\n",
        host.surface()->width(), host.surface()->height(), variables->writes);
    host.terminate();
    return own ? 0 : 1;
  } catch (const orlenta::Failure& f) {
    std::fprintf(stderr, "orlenta-embed: %s\n", f.description().c_str());
    return 2;
  }
}
