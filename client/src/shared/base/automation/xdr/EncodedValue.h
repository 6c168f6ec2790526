// One value of an encoded command (packet 0xD7) as the client hands it to
// the automation library: a type, the value's bytes and, for a list, its
// records in the order they were read.
#pragma once

#include <cstdint>
#include <vector>

#include "automation/xdr/XdrStream.h"

enum EncodedValueType : int32_t {
  kEncodedInteger = 0,   // four bytes, least significant first
  kEncodedBytes = 1,     // a byte string (UTF-8 for a text)
  kEncodedBlock = 2,     // the client's own block (the macro export)
  kEncodedList = 3,      // children only
};

struct EncodedValue {
  int32_t type = kEncodedInteger;
  XdrStream bytes;
  // Declared last so that a record's children go before its bytes.
  std::vector<EncodedValue> children;
};

using EncodedValueArray = std::vector<EncodedValue>;
