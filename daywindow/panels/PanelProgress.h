/*
 * Turns start, step and finish calls into positions of a progress bar it does not own.
 */
#pragma once
// A panel's progress bar around the recomputation of the days.
#include "core/datamodule/DayGridView.h"

#include <QProgressBar>

#include <algorithm>

class PanelProgress : public zelk::ProgressView {
 public:
  explicit PanelProgress(QProgressBar* bar) : bar_(bar) {}
  void start(int maximum) override {
    // A range of 0 to 0 would show Qt's endless busy indicator.
    bar_->setRange(0, std::max(1, maximum));
    bar_->setValue(0);
  }
  void step() override { bar_->setValue(std::min(bar_->value() + 1, bar_->maximum())); }
  void finish() override { bar_->setValue(bar_->maximum()); }

 private:
  QProgressBar* bar_;
};
