#include "name_table.h"

#include <cstring>
#include <vector>

DataItem::DataItem(int itemKind) : kind(itemKind) {
  // The variants share one storage area; clearing each clears all of it.
  std::memset(&constant, 0, sizeof constant);
  std::memset(&parameter, 0, sizeof parameter);
  std::memset(&field, 0, sizeof field);
  std::memset(&command, 0, sizeof command);
}

DataItem::~DataItem() {
  if (kind == kCommand) {
    delete command.parameters;
    delete command.fields;
  }
}

NameNode::NameNode(const char* nodeName, int kind) : name(new char[std::strlen(nodeName) + 1]), item(kind) {
  std::strcpy(name, nodeName);
}

NameNode::~NameNode() {
  delete left;
  delete right;
  delete[] name;
}

NameTable::~NameTable() {
  // Names inserted in sorted order make a chain as long as the table, so the
  // tree is taken apart without recursion.
  std::vector<NameNode*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    NameNode* node = pending.back();
    pending.pop_back();
    if (node->left != nullptr) pending.push_back(node->left);
    if (node->right != nullptr) pending.push_back(node->right);
    node->left = node->right = nullptr;
    delete node;
  }
}

NameNode* NameTable::Lookup(const char* name) const {
  NameNode* node = root;
  while (node != nullptr) {
    const int order = std::strcmp(name, node->name);
    if (order == 0) return node;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

NameNode* NameTable::Insert(const char* name, int kind) {
  NameNode** link = &root;
  while (*link != nullptr) {
    const int order = std::strcmp(name, (*link)->name);
    if (order == 0) return *link;
    link = order < 0 ? &(*link)->left : &(*link)->right;
  }
  *link = new NameNode(name, kind);
  return *link;
}

CDataList::CDataList() : head(new DataElement), tail(head), cursor(head) {}

CDataList::~CDataList() {
  DataElement* element = head;
  while (element != nullptr) {
    DataElement* next = element->next;
    delete element;
    element = next;
  }
}

DataElement* CDataList::NewElement() {
  if (head->item.kind == DataItem::kEmpty) return head;
  DataElement* element = new DataElement;
  tail->next = element;
  tail = element;
  return element;
}

DataElement* CDataList::Next() {
  DataElement* element = cursor;
  if (element != nullptr) cursor = element->next;
  return element;
}

DataElement* CDataList::Find(const char* name) const {
  for (DataElement* element = head; element != nullptr; element = element->next) {
    const DataItem& item = element->item;
    if (item.kind == DataItem::kParameter && std::strcmp(item.parameter.chName, name) == 0)
      return element;
    if (item.kind == DataItem::kField && item.field.valueKind == DataItem::kName &&
        std::strcmp(item.field.chName, name) == 0)
      return element;
  }
  return nullptr;
}
