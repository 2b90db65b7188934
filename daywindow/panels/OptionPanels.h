#pragma once
// The four members of the status-bar option panel family: the weight basis
// (Form_Option_Zlsx), the diners (Form_Option_JcRs), the save mode
// (Form_Option_SaveMode) and the automatic update switch
// (Form_Option_UPData). Each shows what its settings hold when it opens;
// its apply step is supplied by the main window.
#include "daywindow/panels/OptionPanel.h"

#include <array>

class QGroupBox;
class QProgressBar;
class QRadioButton;
class QSpinBox;

class WeightBasisPanel : public OptionPanel {
  Q_OBJECT
 public:
  // basis: "净重" checks the net weight, anything else the gross weight.
  WeightBasisPanel(QWidget* host, const QString& basis);
  QString basis() const;  // "净重" or "毛重"
  QRadioButton* net = nullptr;
  QRadioButton* gross = nullptr;
  QProgressBar* progress = nullptr;
};

class DinersPanel : public OptionPanel {
  Q_OBJECT
 public:
  DinersPanel(QWidget* host, int diners);
  QSpinBox* spinEdit = nullptr;
  QProgressBar* progress = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class SaveModePanel : public OptionPanel {
  Q_OBJECT
 public:
  SaveModePanel(QWidget* host, int mode);
  int mode() const;  // 0 day, 1 week
  QRadioButton* day = nullptr;
  QRadioButton* week = nullptr;
};

class AutoUpdatePanel : public OptionPanel {
  Q_OBJECT
 public:
  AutoUpdatePanel(QWidget* host, bool on, int server);
  bool on() const;
  int server() const;  // 1..3
  QRadioButton* open = nullptr;
  QRadioButton* closed = nullptr;
  std::array<QRadioButton*, 3> servers{};

 private:
  void enableServers();
};
