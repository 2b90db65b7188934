#pragma once
// The status bar StatusBarPro1 of the day record window: five panels
// (weight basis, diners, save mode, automatic update, file path) showing
// the words of the run's shown values.
#include <QStatusBar>
#include <array>

class QLabel;

struct DayCaptions;

class MainStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit MainStatusBar(QWidget* parent = nullptr);

  void showCaptions(const DayCaptions& captions);
  QString panelText(int panel) const;

 signals:
  void panelClicked(int panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QLabel*, 5> panels_{};
};
