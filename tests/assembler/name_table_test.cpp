/*
 * Exercises NameTable and CDataList through their public members. Insert returns the node already
 * held for a name, or a new zeroed one of the given kind, and Lookup finds a node by its exact,
 * case-sensitive name. CDataList reuses its empty head in NewElement and walks from the head with
 * Next and Find. The last test shows that a table destroys the parameter and field lists of its
 * command items.
 */
#include "name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(NameTable, EmptyTableFindsNothing) {
  NameTable table;
  EXPECT_EQ(table.Lookup("a"), nullptr);
}

// Names in sorted order, in reverse and shuffled: every one is found, each
// once, whatever the order in which they arrived.
TEST(NameTable, EveryNameIsFoundWhateverTheOrderOfInsertion) {
  constexpr int kNames = 5000;
  std::vector<std::string> sorted;
  for (int i = 0; i < kNames; ++i) {
    char name[16];
    // Five zero-padded digits keep string order and number order the same: 42 gives "n00042",
    // which fits the 16 bytes with its terminator.
    std::snprintf(name, sizeof name, "n%05d", i);
    sorted.push_back(name);
  }
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::string> shuffled = sorted;
  // A fixed seed gives the same shuffled order on every run, so a failure can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (const auto* order : {&sorted, &reversed, &shuffled}) {
    NameTable table;
    // Each node stores its position in this order, which the lookups below check to tell that a
    // name led to its own node.
    for (size_t i = 0; i < order->size(); ++i)
      table.Insert((*order)[i].c_str(), DataItem::kValue)->item.constant.value =
          static_cast<int>(i);
    EXPECT_EQ(table.count, static_cast<uint32_t>(kNames));
    for (size_t i = 0; i < order->size(); ++i) {
      const NameNode* node = table.Lookup((*order)[i].c_str());
      ASSERT_NE(node, nullptr) << (*order)[i];
      EXPECT_STREQ(node->name, (*order)[i].c_str());
      EXPECT_EQ(node->item.constant.value, static_cast<int>(i));
      // A second Insert with another kind returns the very same node and adds none, as the
      // unchanged count after the loop shows.
      EXPECT_EQ(table.Insert((*order)[i].c_str(), DataItem::kCommand), node);
    }
    EXPECT_EQ(table.count, static_cast<uint32_t>(kNames));
    // A shared prefix, a name one digit longer than any stored one and the empty string all miss,
    // because lookup compares whole names.
    EXPECT_EQ(table.Lookup("n"), nullptr);
    EXPECT_EQ(table.Lookup("n000000"), nullptr);
    EXPECT_EQ(table.Lookup(""), nullptr);
  }
}

TEST(NameTable, InsertOfAPresentNameKeepsItsItem) {
  NameTable table;
  NameNode* first = table.Insert("loop", DataItem::kValue);
  first->item.constant.value = 42;
  // The kind passed on a repeat insert is ignored, and the first kind and value stay.
  NameNode* again = table.Insert("loop", DataItem::kCommand);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->item.kind, DataItem::kValue);
  EXPECT_EQ(again->item.constant.value, 42);
}

TEST(NameTable, NamesAreCaseSensitiveAndItemsStartZero) {
  NameTable table;
  NameNode* node = table.Insert("abc", DataItem::kField);
  EXPECT_EQ(node->item.field.shift, 0);
  EXPECT_EQ(node->item.field.width, 0);
  EXPECT_STREQ(node->item.field.chName, "");
  EXPECT_EQ(table.Lookup("ABC"), nullptr);
  EXPECT_EQ(table.Lookup("abc"), node);
}

TEST(CDataList, NewElementHandsOutTheHeadUntilItIsFilled) {
  CDataList list;
  // A new list already holds an empty head. NewElement keeps returning it while it is unfilled,
  // and only once its kind is set does the next call append a new tail.
  DataElement* head = list.NewElement();
  EXPECT_EQ(head, list.head);
  EXPECT_EQ(list.NewElement(), head);
  head->item.kind = DataItem::kParameter;
  DataElement* second = list.NewElement();
  EXPECT_NE(second, head);
  EXPECT_EQ(list.tail, second);
  EXPECT_EQ(head->next, second);
}

TEST(CDataList, WalkReturnsElementsInOrderThenNull) {
  CDataList list;
  for (int i = 0; i < 3; ++i) {
    DataElement* element = list.NewElement();
    element->item.kind = DataItem::kParameter;
    element->item.parameter.value = i;
  }
  for (int i = 0; i < 3; ++i) {
    // Next starts at the head and returns each element once, in the order it was added. Past the
    // tail it keeps returning null.
    DataElement* element = list.Next();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->item.parameter.value, i);
  }
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  list.cursor = list.head;
  EXPECT_EQ(list.Next(), list.head);
}

TEST(CDataList, UnfilledListWalksItsEmptyHeadAndFindsNothing) {
  CDataList list;
  // An unfilled list still yields its head, of kind kEmpty, on the first step, and even the empty
  // name does not match it.
  DataElement* element = list.Next();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->item.kind, DataItem::kEmpty);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Find(""), nullptr);
}

TEST(CDataList, FindMatchesParametersAndNamedFieldsOnly) {
  CDataList list;
  // A named field and a parameter both carry "p1", and a field of number kind sits before them.
  // Only named fields and parameters can match.
  DataElement* numberField = list.NewElement();
  numberField->item.kind = DataItem::kField;
  numberField->item.field.valueKind = DataItem::kNumber;
  DataElement* namedField = list.NewElement();
  namedField->item.kind = DataItem::kField;
  namedField->item.field.valueKind = DataItem::kName;
  std::strcpy(namedField->item.field.chName, "p1");
  DataElement* parameter = list.NewElement();
  parameter->item.kind = DataItem::kParameter;
  std::strcpy(parameter->item.parameter.chName, "p1");
  DataElement* other = list.NewElement();
  other->item.kind = DataItem::kParameter;
  std::strcpy(other->item.parameter.chName, "p2");

  EXPECT_EQ(list.Find("p1"), namedField);  // first from the head
  EXPECT_EQ(list.Find("p2"), other);
  EXPECT_EQ(list.Find("p3"), nullptr);
}

DataElement* AddParameter(CDataList& list, const std::string& name) {
  DataElement* element = list.NewElement();
  element->item.kind = DataItem::kParameter;
  // The write is bounded by the name buffer, so a longer name is cut rather than run past it.
  std::snprintf(element->item.parameter.chName, sizeof element->item.parameter.chName, "%s",
                name.c_str());
  return element;
}

// Long lists: the first element of a name wins, and elements filled after
// an earlier search are found by the next one.
TEST(CDataList, FindOnALongListKeepsTheFirstOfEachName) {
  CDataList list;
  std::vector<DataElement*> first;
  for (int i = 0; i < 3000; ++i) first.push_back(AddParameter(list, "p" + std::to_string(i)));
  // Searching once before the list grows checks that elements added later are still reached by the
  // next Find.
  EXPECT_EQ(list.Find("p2999"), first[2999]);
  // Every seventh name, 429 in all from p0 to p2996, is added again behind its first copy. Find
  // must still return the first.
  for (int i = 0; i < 3000; i += 7) AddParameter(list, "p" + std::to_string(i));  // repeats
  DataElement* late = AddParameter(list, "late");
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(list.Find(("p" + std::to_string(i)).c_str()), first[i]);
  EXPECT_EQ(list.Find("late"), late);
  EXPECT_EQ(list.Find("p3000"), nullptr);
  // An element handed out but not yet filled is found once it is.
  DataElement* pending = list.NewElement();
  EXPECT_EQ(list.Find("pending"), nullptr);
  pending->item.kind = DataItem::kParameter;
  std::strcpy(pending->item.parameter.chName, "pending");
  EXPECT_EQ(list.Find("pending"), pending);
}

// A list that counts its own destruction.
class CountedList : public CDataList {
 public:
  explicit CountedList(int& destroyed) : destroyed_(destroyed) {}
  ~CountedList() override { ++destroyed_; }

 private:
  int& destroyed_;
};

TEST(NameTable, CommandItemsOwnTheirLists) {
  int destroyed = 0;
  {
    NameTable commands;
    NameNode* node = commands.Insert("add", DataItem::kCommand);
    // The lists are created with new and handed to the item, and the test never deletes them
    // itself.
    node->item.command.parameters = new CountedList(destroyed);
    node->item.command.fields = new CountedList(destroyed);
    node->item.command.fields->NewElement()->item.kind = DataItem::kField;
    node->item.command.fields->NewElement()->item.kind = DataItem::kField;
    EXPECT_EQ(destroyed, 0);
  }
  // Destroying the table destroys both lists (the sanitizer build checks
  // that their elements are freed as well).
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
