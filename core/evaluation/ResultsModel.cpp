/*
 * Hands out one shared ResultsModel, created on the first call.
 */
#include "core/evaluation/ResultsModel.h"

namespace evaluation {

ResultsModel& results() {
  static ResultsModel model;
  return model;
}

}  // namespace evaluation
