/*
 * Stores names in chained hash tables and keeps each command's parameters and fields in a linked
 * list with a name index. NameTable::Insert looks the name up first and adds a node only when it
 * is absent, so each table holds a name once. A list starts with one empty head element, which
 * NewElement hands out first; later elements are appended at the tail, and Next walks them from
 * the cursor. CDataList::Find first indexes the elements filled since its last call, then probes
 * the index, then scans the elements that are not yet indexed.
 */
#include "name_table.h"

#include <algorithm>
#include <cstring>

#include "name_hash.h"

DataItem::DataItem(int itemKind) : kind(itemKind) {
  // The variants share one storage area: clearing the largest clears all.
  constexpr size_t kLargest =
      std::max({sizeof constant, sizeof parameter, sizeof field, sizeof command});
  std::memset(static_cast<void*>(&constant), 0, kLargest);
}

// Only a command owns memory, its two lists; deleting a null list pointer does nothing.
DataItem::~DataItem() {
  if (kind == kCommand) {
    delete command.parameters;
    delete command.fields;
  }
}

// The hash is computed once here, so Find compares hashes before it compares strings.
NameNode::NameNode(const char* nodeName, int kind)
    : hash(platform::hash_name(nodeName)), name(new char[std::strlen(nodeName) + 1]), item(kind) {
  std::strcpy(name, nodeName);
}

NameNode::~NameNode() { delete[] name; }

namespace {

constexpr uint32_t kFirstBuckets = 64;
constexpr uint32_t kFirstSlots = 16;

}  // namespace

NameTable::~NameTable() {
  for (uint32_t i = 0; i < bucketCount; ++i) {
    NameNode* node = buckets[i];
    while (node != nullptr) {
      NameNode* next = node->next;
      delete node;
      node = next;
    }
  }
  delete[] buckets;
}

NameNode* NameTable::Find(const char* name, uint32_t hash) const {
  // Before the first Insert there is no bucket array, and the mask below would be all ones.
  if (bucketCount == 0) return nullptr;
  // bucketCount is a power of two, so the mask takes the hash modulo it; with 64 buckets, the low
  // 6 bits pick the chain.
  for (NameNode* node = buckets[hash & (bucketCount - 1)]; node != nullptr; node = node->next)
    if (node->hash == hash && std::strcmp(name, node->name) == 0) return node;
  return nullptr;
}

NameNode* NameTable::Lookup(const char* name) const {
  return Find(name, platform::hash_name(name));
}

NameNode* NameTable::Insert(const char* name, int kind) {
  const uint32_t hash = platform::hash_name(name);
  if (NameNode* present = Find(name, hash)) return present;
  // Growing before adding keeps count at or below bucketCount; the first name inserted into an
  // empty table creates 64 buckets.
  if (count >= bucketCount) Grow();
  NameNode* node = new NameNode(name, kind);
  NameNode*& bucket = buckets[hash & (bucketCount - 1)];
  node->next = bucket;
  bucket = node;
  ++count;
  return node;
}

// Twice the buckets (at least kFirstBuckets), every node moved to its new
// chain: at most one node per bucket on average.
void NameTable::Grow() {
  const uint32_t grown = bucketCount == 0 ? kFirstBuckets : bucketCount * 2;
  // The value-initialized array starts every chain as null; the nodes themselves are relinked, not
  // copied.
  NameNode** chains = new NameNode*[grown]();
  for (uint32_t i = 0; i < bucketCount; ++i) {
    NameNode* node = buckets[i];
    while (node != nullptr) {
      NameNode* next = node->next;
      NameNode*& bucket = chains[node->hash & (grown - 1)];
      node->next = bucket;
      bucket = node;
      node = next;
    }
  }
  delete[] buckets;
  buckets = chains;
  bucketCount = grown;
}

CDataList::CDataList() : head(new DataElement), tail(head), cursor(head) {}

CDataList::~CDataList() {
  DataElement* element = head;
  while (element != nullptr) {
    DataElement* next = element->next;
    delete element;
    element = next;
  }
  delete[] slots;
}

DataElement* CDataList::NewElement() {
  // Once the head's kind is set, every later call appends a new element.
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

const char* CDataList::KeyOf(const DataElement* element) {
  const DataItem& item = element->item;
  if (item.kind == DataItem::kParameter) return item.parameter.chName;
  // A numeric field has no name to be found by.
  if (item.kind == DataItem::kField && item.field.valueKind == DataItem::kName)
    return item.field.chName;
  return nullptr;
}

// Takes in the elements filled since the last call, in list order. An
// element still empty stops it: its caller fills it after it was handed
// out, and Find searches it and what follows it one by one.
void CDataList::IndexNewElements() const {
  // Resumes after the last indexed element, so each element is taken in once.
  for (DataElement* element = indexed != nullptr ? indexed->next : head; element != nullptr;
       element = element->next) {
    if (element->item.kind == DataItem::kEmpty) return;
    if (const char* key = KeyOf(element)) AddToIndex(element, key);
    indexed = element;
  }
}

// Keeps the first element of each name: a later one of the same name is
// never found.
void CDataList::AddToIndex(DataElement* element, const char* key) const {
  // Keeps the index at most half full, so every probe ends at an empty slot; with 16 slots, the
  // 9th key doubles the index to 32.
  if (2 * (keyCount + 1) > slotCount) {
    const uint32_t grown = slotCount == 0 ? kFirstSlots : slotCount * 2;
    DataElement** wider = new DataElement*[grown]();
    for (uint32_t i = 0; i < slotCount; ++i) {
      if (slots[i] == nullptr) continue;
      // Slots hold elements, not hashes, so each key is hashed again for its new position.
      uint32_t at = platform::hash_name(KeyOf(slots[i])) & (grown - 1);
      while (wider[at] != nullptr) at = (at + 1) & (grown - 1);
      wider[at] = slots[i];
    }
    delete[] slots;
    slots = wider;
    slotCount = grown;
  }
  uint32_t at = platform::hash_name(key) & (slotCount - 1);
  for (; slots[at] != nullptr; at = (at + 1) & (slotCount - 1))
    if (std::strcmp(KeyOf(slots[at]), key) == 0) return;
  slots[at] = element;
  ++keyCount;
}

DataElement* CDataList::Find(const char* name) const {
  IndexNewElements();
  // A slotCount of zero means no key has been indexed yet.
  if (slotCount != 0) {
    for (uint32_t at = platform::hash_name(name) & (slotCount - 1); slots[at] != nullptr;
         at = (at + 1) & (slotCount - 1))
      if (std::strcmp(KeyOf(slots[at]), name) == 0) return slots[at];
  }
  // Elements behind an empty one are not indexed yet, so they are searched one by one.
  for (DataElement* element = indexed != nullptr ? indexed->next : head; element != nullptr;
       element = element->next) {
    const char* key = KeyOf(element);
    if (key != nullptr && std::strcmp(key, name) == 0) return element;
  }
  return nullptr;
}
