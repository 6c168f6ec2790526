// The translation client's work per text: building the request record of a
// line of speech, and cutting the engine's replies out of what one receive
// brings (up to 1024 bytes, several replies joined). Bytes per second are
// reported beside a copy of the same bytes, the least such work could cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "data/LanguageTranslationServer.h"
#include "tools/shard/ShardTranslation.h"

namespace {

using Server = LanguageTranslationServer;

const std::u16string kLine = u"Guten Tag, Reisender! Wo finde ich die Bank und den Schmied?";

void BM_FillRequest(benchmark::State& state) {
  Server::Request r;
  r.textId = 7;
  memcpy(r.target, "deu", 4);
  memcpy(r.source, "enu", 4);
  r.text = kLine;
  std::vector<uint8_t> buffer;
  size_t length = 0;
  for (auto _ : state) {
    length = Server::Packet::fill(r, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * length));
}
BENCHMARK(BM_FillRequest);

// One receive's worth of replies, joined as a stream delivers them.
std::vector<uint8_t> JoinedReplies() {
  std::vector<uint8_t> bytes;
  for (int32_t id = 1; bytes.size() < Server::kMaxReply - 200; ++id) {
    const std::vector<uint8_t> reply = shard::BuildTranslationReply(id, shard::DemoTranslate(kLine, 'u'));
    bytes.insert(bytes.end(), reply.begin(), reply.end());
  }
  return bytes;
}

void BM_CutReplies(benchmark::State& state) {
  const std::vector<uint8_t> bytes = JoinedReplies();
  size_t records = 0;
  for (auto _ : state) {
    std::span<const uint8_t> rest(bytes);
    bool garbled = false;
    while (size_t length = Server::Packet::nextRecord(rest, &garbled)) {
      rest = rest.subspan(length);
      ++records;
    }
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CutReplies);

void BM_CopyReference(benchmark::State& state) {
  const std::vector<uint8_t> bytes = JoinedReplies();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyReference);

}  // namespace
