/*
 * Sets an operator-level spin box beside an embedded access-rights panel and keeps the two in
 * step. A level chosen in the box goes to the panel as a request, and the panel reports levels and
 * save outcomes back by signal. Those reports end in one place, which shows the line in the status
 * bar and adds it to the history.
 */
#include "main_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

MainWindow::MainWindow(const QString& panelFolder,
                       std::shared_ptr<orlenta::ProcessVariables> variables, QWidget* parent)
    : QMainWindow(parent) {
  setWindowTitle("Machine 1 - access rights");
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);

  // The application's own side: which operator level the screen runs with.
  auto* side = new QWidget(central);
  auto* form = new QFormLayout(side);
  form->addRow(new QLabel("Machine 1", side));
  level_ = new QSpinBox(side);
  level_->setObjectName("operatorLevel");
  level_->setRange(1, 5);
  form->addRow("Operator level", level_);
  row->addWidget(side);

  orlenta::PanelWidget::Options options;
  options.panelFolder = panelFolder;
  options.variables = std::move(variables);
  panel_ = new orlenta::PanelWidget(options, central);
  row->addWidget(panel_, 1);
  setCentralWidget(central);

  // note() writes to this label, so it must exist before the validity check below can report an
  // error.
  status_ = new QLabel(central);
  statusBar()->addWidget(status_);
  if (!panel_->isValid()) {
    note("not opened: " + panel_->errorString());
    level_->setEnabled(false);
    return;
  }
  // Set before the connections are made, so the starting level is not sent back to the panel as a
  // request.
  level_->setValue(panel_->level());
  connect(panel_, &orlenta::PanelWidget::saved, this, &MainWindow::onSaved);
  connect(panel_, &orlenta::PanelWidget::saveFailed, this, &MainWindow::onSaveFailed);
  connect(panel_, &orlenta::PanelWidget::savingChanged, this, &MainWindow::onSavingChanged);
  connect(panel_, &orlenta::PanelWidget::levelChanged, this, &MainWindow::onLevelChanged);
  // A new level waits for the operator's pending changes, if any.
  connect(level_, &QSpinBox::valueChanged, panel_, &orlenta::PanelWidget::setLevel);
}

void MainWindow::onSaved() {
  note("saved");
}

void MainWindow::onSaveFailed(const QString& reason) {
  note("saveFailed: " + reason);
}

// From OK until the disk (and the controller) have the save: the outcome follows as saved or
// saveFailed.
void MainWindow::onSavingChanged(bool saving) {
  if (saving) note("saving");
}

void MainWindow::onLevelChanged(int level) {
  // QSpinBox emits valueChanged only when its value differs, so a level the box already shows does
  // not go round to setLevel again.
  level_->setValue(level);
  note(QString("level %1").arg(level));
}

void MainWindow::note(const QString& line) {
  heard_ << line;
  status_->setText(line);
}
