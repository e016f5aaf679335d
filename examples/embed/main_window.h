#pragma once
// The machine application's main window: its own controls on the left, the password screen
// beside them, and a status line with what the screen reported.

#include <orlenta/panel_widget.h>
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QLabel;
class QSpinBox;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `variables`: the application's own process variables for the screen; none: the folder's.
  MainWindow(const QString& panelFolder, std::shared_ptr<orlenta::ProcessVariables> variables,
             QWidget* parent = nullptr);

  orlenta::PanelWidget* panel() const { return panel_; }
  // What the window heard from the screen, one line each ("saving", "saved", "saveFailed: ...").
  const QStringList& heard() const { return heard_; }

 private slots:
  void onSaved();
  void onSaveFailed(const QString& reason);
  void onSavingChanged(bool saving);
  void onLevelChanged(int level);

 private:
  void note(const QString& line);

  orlenta::PanelWidget* panel_ = nullptr;
  QSpinBox* level_ = nullptr;
  QLabel* status_ = nullptr;
  QStringList heard_;
};
