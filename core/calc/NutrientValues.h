#pragma once
// The 38-value nutrient vector with its field names, and a variant that
// remembers which slots are empty, as table fields can be.
#include <QString>
#include <array>
#include <bitset>

namespace calc {

constexpr int kNutrientCount = 38;

// Vector positions the calculation gives a role to.
enum NutrientIndex {
  Water = 0,
  Energy = 1,
  Protein = 2,
  Fat = 3,
  Carbohydrate = 4,
};

using NutrientArray = std::array<double, kNutrientCount>;

// "Y01".."Y38": day and dish rows.
QString dayFieldName(int k);
// "Y29".."Y66": food composition rows, per 100 g edible portion.
QString foodFieldName(int k);

// Decimals a computed food row keeps for nutrient k (0, 1 or 2).
int foodRowDecimals(int k);

class NutrientValues {
 public:
  bool isNull(int k) const { return !present_.test(k); }
  double operator[](int k) const { return value_[k]; }
  void set(int k, double v) {
    value_[k] = v;
    present_.set(k);
  }
  void clear(int k) {
    value_[k] = 0.0;
    present_.reset(k);
  }
  void setAll(const NutrientArray& values) {
    value_ = values;
    present_.set();
  }
  // Empty slots read as 0.
  const NutrientArray& values() const { return value_; }

 private:
  NutrientArray value_{};
  std::bitset<kNutrientCount> present_;
};

}  // namespace calc
