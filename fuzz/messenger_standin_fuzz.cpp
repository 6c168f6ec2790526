// The stand-in mail server's readers of what a client sends: the text of a
// "/x" mail and a contact text, from arbitrary UTF-16 LE units (an odd last
// byte is dropped). Both must answer false for whatever is not theirs and
// never read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/shard/ShardMessenger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
  shard::SentMail mail;
  if (shard::ParseSentMail(text, &mail)) (void)shard::ContactText(mail.to);
  shard::StandInContact contact;
  if (shard::ParseContactText(text, &contact) && shard::ContactText(contact) != text) __builtin_trap();
  return 0;
}
