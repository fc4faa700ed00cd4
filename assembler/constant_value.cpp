/*
 * Looks name up and, for an alias, looks up once more under the alias name, so an alias of an
 * alias fails at once instead of being followed further.
 */
#include "constant_value.h"

bool ConstantValue(const NameTable& constants, const char* name, UnsetConstant unset,
                   int32_t& value) {
  const NameNode* constant = constants.Lookup(name);
  if (constant == nullptr || constant->item.kind != DataItem::kValue) return false;
  const int valueKind = constant->item.constant.valueKind;
  if (valueKind == DataItem::kName) {
    constant = constants.Lookup(constant->item.constant.chAlias);
    if (constant == nullptr || constant->item.kind != DataItem::kValue ||
        constant->item.constant.valueKind == DataItem::kName)
      return false;
  } else if (valueKind != DataItem::kNumber && unset == UnsetConstant::kMissing) {
    // Under kZero, an unset constant falls through instead and yields whatever value it holds.
    return false;
  }
  // Every item starts zeroed, so one that never got a value holds 0.
  value = constant->item.constant.value;
  return true;
}
