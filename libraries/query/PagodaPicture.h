#pragma once
// The balanced-diet pagoda of the query window, drawn here: five levels
// from the cereals at the base to salt and oil at the top, each food group
// with its daily amount, and the water beside the base.
#include <QString>
#include <QWidget>

#include <vector>

namespace query {

struct PagodaGroup {
  QString name;
  QString amount;
};
// The levels from the base up.
const std::vector<std::vector<PagodaGroup>>& pagodaLevels();
const PagodaGroup& pagodaWater();

class PagodaPicture : public QWidget {
  Q_OBJECT
 public:
  explicit PagodaPicture(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {640, 520}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace query
