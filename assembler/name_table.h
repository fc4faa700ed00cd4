// Symbol store of the parser and the code generator: hash tables of names
// (Goto, Constant and command tables) and the parameter and field lists of
// a command, each list with an index by name.
#pragma once

#include <cstdint>

class CDataList;

// What a name stands for; kind selects the variant.
struct DataItem {
  enum Kind : int { kEmpty = 0, kValue = 1, kParameter = 2, kField = 3, kCommand = 4 };
  enum ValueKind : int { kNumber = 1, kName = 3 };

  struct ValueData {  // constant, default constant or label
    int valueKind;
    union {
      int32_t value;
      char chAlias[256];
    };
  };
  struct ParameterData {
    char chName[256];
    int32_t value;  // operand of the instruction being assembled
  };
  struct FieldData {
    int shift;  // bit position of the field's lowest bit
    int width;  // number of bits
    int valueKind;
    union {
      int32_t value;
      char chName[248];
    };
  };
  struct CommandData {
    uint8_t opcode;
    int parameterCount;
    CDataList* parameters;  // owned; null while the command has none
    CDataList* fields;      // owned; null while the command has none
  };

  int kind;
  union {
    ValueData constant;
    ParameterData parameter;
    FieldData field;
    CommandData command;
  };

  explicit DataItem(int itemKind = kEmpty);  // every other field zero
  ~DataItem();
  DataItem(const DataItem&) = delete;
  DataItem& operator=(const DataItem&) = delete;
};

struct NameNode {
  NameNode(const char* nodeName, int kind);
  ~NameNode();
  NameNode(const NameNode&) = delete;
  NameNode& operator=(const NameNode&) = delete;

  NameNode* next = nullptr;  // the next node of the same bucket
  uint32_t hash;             // platform::hash_name of name
  char* name;
  DataItem item;
};

// A hash table of nodes chained per bucket; the bucket array doubles as the
// table fills, so a lookup costs the same whatever the order of insertion.
struct NameTable {
  NameTable() = default;
  ~NameTable();
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  NameNode* Lookup(const char* name) const;
  // The node of that name if present (unchanged), else a new node of kind.
  NameNode* Insert(const char* name, int kind);

  NameNode** buckets = nullptr;  // bucketCount chains; null while empty
  uint32_t bucketCount = 0;      // a power of two
  uint32_t count = 0;            // nodes in the table

 private:
  NameNode* Find(const char* name, uint32_t hash) const;
  void Grow();
};

struct DataElement {
  DataElement() = default;
  DataElement(const DataElement&) = delete;
  DataElement& operator=(const DataElement&) = delete;

  DataElement* next = nullptr;
  DataItem item;
};

// The elements in insertion order, with an index by name beside them that
// Find brings up to date with the elements filled since its last call.
class CDataList {
 public:
  CDataList();  // one empty element: head, tail and cursor at once
  virtual ~CDataList();
  CDataList(const CDataList&) = delete;
  CDataList& operator=(const CDataList&) = delete;

  // The head while its kind is 0, else a new empty element behind the tail.
  DataElement* NewElement();
  // The element at the cursor, moving the cursor on; null at the end.
  DataElement* Next();
  // First parameter named name, or field whose value is the name name.
  DataElement* Find(const char* name) const;

  DataElement* head;
  DataElement* tail;
  DataElement* cursor;

 private:
  // The name under which Find finds element, or null.
  static const char* KeyOf(const DataElement* element);
  void IndexNewElements() const;
  void AddToIndex(DataElement* element, const char* key) const;

  // Open addressing over the first element of each name; indexed is the
  // last element taken in (null: none yet).
  mutable DataElement** slots = nullptr;
  mutable uint32_t slotCount = 0;  // a power of two, or 0
  mutable uint32_t keyCount = 0;
  mutable DataElement* indexed = nullptr;
};
