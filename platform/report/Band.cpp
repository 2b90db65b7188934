/*
 * Builds a band's items and works out the height they need. The add functions share one template
 * that makes the item, places it and links it to the band, which owns it from then on; the caller
 * gets a reference for further settings.
 */
#include "platform/report/Band.h"

#include <algorithm>

namespace report {

template <class T>
T& Band::add(const QString& name, double x, double y) {
  auto item = std::make_unique<T>(name);
  item->setPos(x, y);
  item->band_ = this;
  // This refers to the item itself, not to a slot in the vector, so it stays valid as items_
  // grows.
  T& ref = *item;
  items_.push_back(std::move(item));
  return ref;
}

Label& Band::addLabel(const QString& name, double x, double y, const QString& text) {
  Label& label = add<Label>(name, x, y);
  label.setText(text);
  return label;
}

ReportImage& Band::addImage(const QString& name, double x, double y, double width,
                            double height) {
  ReportImage& image = add<ReportImage>(name, x, y);
  image.setSize(width, height);
  return image;
}

Rule& Band::addRule(const QString& name, double x, double y, double length,
                    Qt::Orientation orientation) {
  Rule& rule = add<Rule>(name, x, y);
  rule.setOrientation(orientation);
  if (orientation == Qt::Horizontal)
    rule.setSize(length, 0.3);
  else
    rule.setSize(0.3, length);
  return rule;
}

Frame& Band::addFrame(const QString& name, double x, double y, double width, double height) {
  Frame& frame = add<Frame>(name, x, y);
  frame.setSize(width, height);
  return frame;
}

ReportItem* Band::item(const QString& name) const {
  // Among items of the same name, the first one added is found.
  for (const auto& i : items_)
    if (i->name() == name) return i.get();
  return nullptr;
}

// Null also when the name belongs to an item that is not a label.
Label* Band::label(const QString& name) const { return dynamic_cast<Label*>(item(name)); }

// In a band 10 high, a stretching label at y 8 that is 5 high gives 13. Hidden labels do not
// count.
double Band::layoutHeight() const {
  double h = height_;
  for (const auto& i : items_) {
    const auto* label = dynamic_cast<const Label*>(i.get());
    if (label && label->isVisible() && label->wordWrap() && label->autoStretch())
      h = std::max(h, label->y() + label->height());
  }
  return h;
}

}  // namespace report
