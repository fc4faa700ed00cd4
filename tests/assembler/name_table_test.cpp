#include "name_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

TEST(NameTable, EmptyTableFindsNothing) {
  NameTable table;
  EXPECT_EQ(table.Lookup("a"), nullptr);
}

TEST(NameTable, InsertShapesFollowInsertionOrder) {
  NameTable balanced;
  for (const char* name : {"b", "a", "c"}) balanced.Insert(name, DataItem::kValue);
  ASSERT_NE(balanced.root, nullptr);
  EXPECT_STREQ(balanced.root->name, "b");
  EXPECT_STREQ(balanced.root->left->name, "a");
  EXPECT_STREQ(balanced.root->right->name, "c");

  NameTable chain;
  for (const char* name : {"a", "b", "c"}) chain.Insert(name, DataItem::kValue);
  EXPECT_EQ(chain.root->left, nullptr);
  EXPECT_STREQ(chain.root->right->right->name, "c");
  EXPECT_EQ(chain.root->right->left, nullptr);
}

TEST(NameTable, InsertOfAPresentNameKeepsItsItem) {
  NameTable table;
  NameNode* first = table.Insert("loop", DataItem::kValue);
  first->item.constant.value = 42;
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

TEST(NameTable, LongChainIsDestroyedWithoutRecursion) {
  // The shape that names inserted in sorted order give, built directly.
  auto* table = new NameTable;
  NameNode** link = &table->root;
  for (int i = 0; i < 1000000; ++i) {
    *link = new NameNode("x", DataItem::kValue);
    link = &(*link)->right;
  }
  delete table;
}

TEST(CDataList, NewElementHandsOutTheHeadUntilItIsFilled) {
  CDataList list;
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
  DataElement* element = list.Next();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->item.kind, DataItem::kEmpty);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Find(""), nullptr);
}

TEST(CDataList, FindMatchesParametersAndNamedFieldsOnly) {
  CDataList list;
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

TEST(NameTable, CommandItemsOwnTheirLists) {
  NameTable commands;
  NameNode* node = commands.Insert("add", DataItem::kCommand);
  node->item.command.parameters = new CDataList;
  node->item.command.fields = new CDataList;
  node->item.command.fields->NewElement()->item.kind = DataItem::kField;
  node->item.command.fields->NewElement()->item.kind = DataItem::kField;
  // Destroying the table frees both lists; the sanitizer build checks it.
}

}  // namespace
