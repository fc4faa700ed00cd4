/*
 * Checks ConstantValue against a small constant table holding a number, aliases of a number, of an
 * alias, of an absent name and of an unset entry, under both UnsetConstant treatments. Each case
 * expects the returned flag and the value written together.
 */
#include "constant_value.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A Constant table with every shape a name can take.
class ConstantValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Number("five", 5);
    Alias("viafive", "five");
    // Aliases are expected to resolve one level only, so viavia is never found, under either
    // treatment.
    Alias("viavia", "viafive");  // an alias of an alias
    Alias("vianothing", "nothing");
    // Inserted with neither valueKind nor value set: kZero is expected to read it as 0, kMissing
    // as not found.
    constants.Insert("unset", DataItem::kValue);  // a default whose value could not be read
    Alias("viaunset", "unset");
  }

  void Number(const char* name, int32_t value) {
    DataItem& item = constants.Insert(name, DataItem::kValue)->item;
    item.constant.valueKind = DataItem::kNumber;
    item.constant.value = value;
  }

  void Alias(const char* name, const char* target) {
    DataItem& item = constants.Insert(name, DataItem::kValue)->item;
    item.constant.valueKind = DataItem::kName;
    std::strcpy(item.constant.chAlias, target);
  }

  NameTable constants;
};

TEST_F(ConstantValueTest, EveryShapeOfNameForBothTreatmentsOfAnUnsetConstant) {
  struct Case {
    const char* name;
    UnsetConstant unset;
    bool found;
    int32_t value;  // the sentinel 77 when nothing is found
  };
  const Case cases[] = {
      {"five", UnsetConstant::kZero, true, 5},
      {"five", UnsetConstant::kMissing, true, 5},
      {"viafive", UnsetConstant::kZero, true, 5},
      {"viafive", UnsetConstant::kMissing, true, 5},
      {"viavia", UnsetConstant::kZero, false, 77},
      {"viavia", UnsetConstant::kMissing, false, 77},
      {"vianothing", UnsetConstant::kZero, false, 77},
      {"vianothing", UnsetConstant::kMissing, false, 77},
      {"nothing", UnsetConstant::kZero, false, 77},
      {"nothing", UnsetConstant::kMissing, false, 77},
      {"unset", UnsetConstant::kZero, true, 0},
      {"unset", UnsetConstant::kMissing, false, 77},
      // What an alias names counts as it stands, whatever the treatment.
      {"viaunset", UnsetConstant::kZero, true, 0},
      {"viaunset", UnsetConstant::kMissing, true, 0},
  };
  for (const Case& c : cases) {
    // Preset so a lookup that finds nothing must leave value at 77; a found 0 for unset stays
    // distinguishable.
    int32_t value = 77;
    const bool zero = c.unset == UnsetConstant::kZero;
    EXPECT_EQ(ConstantValue(constants, c.name, c.unset, value), c.found)
        << c.name << (zero ? " zero" : " missing");
    EXPECT_EQ(value, c.value) << c.name << (zero ? " zero" : " missing");
  }
}

}  // namespace
