// The network codec's hot loops beside their references, in one run:
// Huffman decoding of a stream of game-like packets against zlib's inflate
// producing the same bytes, and the game-traffic key stream against raw
// Nettle Twofish making the same number of key bytes. The counters
// "vs_inflate" and "vs_nettle" are the processor time per byte over the
// reference's processor time per byte (processor time, because the machine
// is shared and wall time carries the other loads). The Huffman decoding and
// the framing are timed in windows interleaved with inflate's, in the same
// run, and the ratio is that of their medians; "vs_raw_inflate" is the same
// against inflate of the deflate data without zlib's wrapper and check sum.
#include <benchmark/benchmark.h>
#include <nettle/twofish.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "net/GameCipher.h"
#include "net/Huffman.h"
#include "net/PacketCodec.h"
#include "net/PacketFramer.h"
#include "tests/net/HuffmanTestEncoder.h"

namespace {

using huffmantest::Bytes;

// What a server sends while the player walks a busy street: items and
// mobiles with serials, graphics and coordinates, and speech.
std::vector<Bytes> GameLikePackets(size_t totalBytes) {
  static const char* const kWords[] = {"the", "guard", "sells", "bread", "to", "a", "traveller", "near",
                                       "bank", "Hail", "friend", "gold", "sword", "shield", "vendor"};
  std::mt19937 rng(42);
  std::vector<Bytes> packets;
  size_t total = 0;
  while (total < totalBytes) {
    Bytes p;
    switch (rng() % 3) {
      case 0:  // an item: serial, graphic, amount, x, y, z, hue
        p = {0x1A, 0x00, 0x13, 0x40, 0x00, uint8_t(rng() % 8), uint8_t(rng()), 0x0E, uint8_t(rng() % 0x40),
             0x00, 0x01, 0x06, uint8_t(rng()), 0x06, uint8_t(rng()), 0x00, 0x00, uint8_t(rng() % 4)};
        p.push_back(0);
        break;
      case 1:  // a mobile moving: serial, body, x, y, z, direction, hue, flags, notoriety
        p = {0x77, 0x00, 0x00, 0x12, uint8_t(rng()), 0x01, 0x90, 0x06, uint8_t(rng()), 0x06,
             uint8_t(rng()), 0x00, uint8_t(rng() % 8), 0x83, 0xEA, 0x00, 0x01};
        break;
      default: {  // speech: serial, body, type, hue, font, name, text
        p = {0x1C, 0, 0, 0x00, 0x00, 0x12, uint8_t(rng()), 0x01, 0x90, 0x00, 0x03, 0xB2, 0x00, 0x03};
        const char name[30] = "Guard";
        p.insert(p.end(), name, name + sizeof name);
        for (int w = 0, n = 3 + int(rng() % 8); w < n; ++w) {
          const char* word = kWords[rng() % std::size(kWords)];
          p.insert(p.end(), word, word + strlen(word));
          p.push_back(' ');
        }
        p.back() = 0;
        p[1] = uint8_t(p.size() >> 8);
        p[2] = uint8_t(p.size());
      }
    }
    total += p.size();
    packets.push_back(std::move(p));
  }
  return packets;
}

// Packets of every id with random payloads: little for either code to find.
std::vector<Bytes> VariedPackets(size_t totalBytes) {
  std::mt19937 rng(7);
  std::vector<Bytes> packets;
  size_t total = 0;
  while (total < totalBytes) {
    const uint8_t id = uint8_t(rng() % 0xDA);
    const size_t length = PacketIsVariable(id) ? 3 + rng() % 60 : PacketTableLengthWord(id);
    if (length > 80) continue;
    Bytes p(length);
    p[0] = id;
    // Payload bytes lean to small values, as coordinates, flags and counts do.
    for (size_t i = 1; i < length; ++i) p[i] = uint8_t(rng() % 3 ? rng() % 32 : rng());
    if (PacketIsVariable(id)) p[1] = uint8_t(length >> 8), p[2] = uint8_t(length);
    total += p.size();
    packets.push_back(std::move(p));
  }
  return packets;
}

struct Stream {
  Bytes plain;
  Bytes huffman;
  Bytes deflated;
  Bytes rawDeflated;  // the same deflate data with no zlib header or check sum
};

Stream MakeStream(const std::vector<Bytes>& packets) {
  Stream s;
  for (const Bytes& p : packets) s.plain.insert(s.plain.end(), p.begin(), p.end());
  s.huffman = huffmantest::EncodeAll(packets);
  uLongf size = compressBound(uLong(s.plain.size()));
  s.deflated.resize(size);
  compress2(s.deflated.data(), &size, s.plain.data(), uLong(s.plain.size()), Z_DEFAULT_COMPRESSION);
  s.deflated.resize(size);
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  s.rawDeflated.resize(deflateBound(&z, uLong(s.plain.size())));
  z.next_in = s.plain.data();
  z.avail_in = uInt(s.plain.size());
  z.next_out = s.rawDeflated.data();
  z.avail_out = uInt(s.rawDeflated.size());
  deflate(&z, Z_FINISH);
  s.rawDeflated.resize(z.total_out);
  deflateEnd(&z);
  return s;
}

// Stream 0: a busy street; stream 1: varied packets.
const Stream& GameStream(int which) {
  static const Stream streams[2] = {MakeStream(GameLikePackets(64 * 1024)), MakeStream(VariedPackets(64 * 1024))};
  return streams[which];
}

// The thread's processor time, in nanoseconds steps.
double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

void Inflate(const Stream& s, Bytes& out) {
  uLongf size = uLongf(out.size());
  uncompress(out.data(), &size, s.deflated.data(), uLong(s.deflated.size()));
  benchmark::DoNotOptimize(out.data());
}

// Inflate without the zlib wrapper: no Adler-32 sum to check over the output
// and the state kept from one run to the next, so that what is timed is the
// decoding alone, as for the Huffman decoder (which has no check sum).
struct RawInflater {
  z_stream z{};
  RawInflater() { inflateInit2(&z, -15); }
  ~RawInflater() { inflateEnd(&z); }
  void Run(const Stream& s, Bytes& out) {
    inflateReset(&z);
    z.next_in = const_cast<uint8_t*>(s.rawDeflated.data());
    z.avail_in = uInt(s.rawDeflated.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    benchmark::DoNotOptimize(out.data());
  }
};

double Median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Times the work every iteration and each reference every other one, on the
// thread's processor clock in the same run; returns the median work time over
// the median time of each reference. A reference measured once, apart from
// the work, would carry whatever else the machine was doing at that moment.
std::vector<double> TimeInterleaved(benchmark::State& state, const std::function<void()>& work,
                                    const std::vector<std::function<void()>>& references) {
  std::vector<double> workNs;
  std::vector<std::vector<double>> referenceNs(references.size());
  int n = 0;
  for (auto _ : state) {
    double start = ThreadCpuNs();
    work();
    workNs.push_back(ThreadCpuNs() - start);
    if (n++ % 2 == 0)
      for (size_t i = 0; i < references.size(); ++i) {
        start = ThreadCpuNs();
        references[i]();
        referenceNs[i].push_back(ThreadCpuNs() - start);
      }
  }
  std::vector<double> ratios;
  for (auto& ns : referenceNs) ratios.push_back(Median(workNs) / Median(ns));
  return ratios;
}

// Runs `work` (which makes the stream's plain bytes) against zlib's and raw
// inflate of the same stream.
void TimeAgainstInflate(benchmark::State& state, const Stream& s, const std::function<void()>& work) {
  Bytes inflated(s.plain.size());
  RawInflater raw;
  const std::vector<double> ratios =
      TimeInterleaved(state, work, {[&] { Inflate(s, inflated); }, [&] { raw.Run(s, inflated); }});
  state.counters["vs_inflate"] = ratios[0];
  // zlib's inflate also sums the output (Adler-32), a quarter of its time on
  // the street stream; this is the figure against the decoding alone.
  state.counters["vs_raw_inflate"] = ratios[1];
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}

// Decodes the whole stream packet by packet, as the framer drives it.
void DecodeAll(const Stream& s, Bytes& out) {
  size_t bitPos = 0;
  while (bitPos < s.huffman.size() * 8) {
    size_t size = 0;
    HuffmanDecode(s.huffman.data(), s.huffman.size(), bitPos, out.data(), size, out.size());
  }
  benchmark::DoNotOptimize(out.data());
}

void BM_HuffmanDecode(benchmark::State& state) {
  const int which = int(state.range(0));
  const Stream& s = GameStream(which);
  Bytes out(PacketFramer::kDecodedBufferSize);
  TimeAgainstInflate(state, s, [&] { DecodeAll(s, out); });
  state.counters["huffman_ratio"] = double(s.huffman.size()) / double(s.plain.size());
  state.counters["deflate_ratio"] = double(s.deflated.size()) / double(s.plain.size());
}
BENCHMARK(BM_HuffmanDecode)->Arg(0)->Arg(1);

// The whole framing road: the stream fed in reads of 1,460 bytes, every
// packet framed and handed on.
struct CountingSink : PacketSink {
  size_t packets = 0;
  void OnFramedPacket(const uint8_t*, size_t) override { ++packets; }
  bool IsOpen() const override { return true; }
};

void BM_GameFraming(benchmark::State& state) {
  const int which = int(state.range(0));
  const Stream& s = GameStream(which);
  CountingSink sink;
  PacketFramer framer(sink);
  TimeAgainstInflate(state, s, [&] {
    for (size_t at = 0; at < s.huffman.size(); at += 1460) {
      framer.Feed(s.huffman.data() + at, std::min<size_t>(1460, s.huffman.size() - at));
      framer.ProcessInput(true);
    }
  });
  benchmark::DoNotOptimize(sink.packets);
}
BENCHMARK(BM_GameFraming)->Arg(0)->Arg(1);

void BM_ZlibInflate(benchmark::State& state) {
  const Stream& s = GameStream(int(state.range(0)));
  Bytes out(s.plain.size());
  for (auto _ : state) Inflate(s, out);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1);

constexpr size_t kKeyStreamBytes = 64 * 1024;

// Raw Nettle making the same key bytes: one 256-byte table encrypted in
// place per 256 bytes.
void RawTwofish(twofish_ctx& context, uint8_t* table) {
  for (size_t i = 0; i < kKeyStreamBytes; i += kGameStreamTableSize)
    twofish_encrypt(&context, kGameStreamTableSize, table, table);
  benchmark::DoNotOptimize(table);
}

void BM_GameStreamCrypt(benchmark::State& state) {
  GameStreamCipher cipher;
  cipher.Init(GameKeyFromSeed(0x7F000001, false));
  Bytes bytes(kKeyStreamBytes, 0x5A);
  twofish_ctx context;
  uint8_t key[16] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  twofish128_set_key(&context, key);
  uint8_t table[kGameStreamTableSize] = {};
  const std::vector<double> ratios = TimeInterleaved(
      state,
      [&] {
        cipher.Crypt(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bytes.data());
      },
      {[&] { RawTwofish(context, table); }});
  state.counters["vs_nettle"] = ratios[0];
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kKeyStreamBytes));
}
BENCHMARK(BM_GameStreamCrypt);

void BM_RawNettleTwofish(benchmark::State& state) {
  twofish_ctx context;
  uint8_t key[16] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  twofish128_set_key(&context, key);
  uint8_t table[kGameStreamTableSize] = {};
  for (auto _ : state) RawTwofish(context, table);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kKeyStreamBytes));
}
BENCHMARK(BM_RawNettleTwofish);

}  // namespace
