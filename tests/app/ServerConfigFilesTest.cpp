// Configuration files kept by the server: the slots and their folders, the
// polls that upload changed files, the server's copies stored and their
// refusals (a broken stream, a bomb), the 0xD0 and 0xD1 builders and
// handlers, and the length-table accessors.
#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

#include "app/AppTestSupport.h"
#include "app/EntryLinks.h"
#include "net/ConfigFilePackets.h"
#include "net/PacketManager.h"
#include "support/SpeechOutStandIn.h"

namespace {

using apptest::AppFixture;

// compressBound gives the worst case for this input, so compress2 has room at either level used
// here. `size` goes in as the room and comes out as the bytes written, which is what the final
// resize cuts to.
std::vector<uint8_t> Zip(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(uLong(text.size()));
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, reinterpret_cast<const uint8_t*>(text.data()), uLong(text.size()), level);
  out.resize(size);
  return out;
}

// Inflates into a fixed 1 MiB buffer. A broken stream, or one that inflates to more than that,
// comes back as "<bad>", which matches none of the expected texts, so a bad upload shows up in the
// comparison itself.
std::string Unzip(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(1 << 20);
  uLongf n = uLongf(out.size());
  if (uncompress(out.data(), &n, data, uLong(size)) != Z_OK) return "<bad>";
  return std::string(out.begin(), out.begin() + long(n));
}

// Lays out a server packet: the id, the total length with the high byte first, the slot, then the
// body from offset 4. The length counts the four header bytes too: slot 7 with body {9, 8} gives
// D0 00 06 07 09 08.
std::vector<uint8_t> ConfigPacket(uint8_t slot, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> p(4 + body.size());
  p[0] = 0xD0;
  p[3] = slot;
  std::copy(body.begin(), body.end(), p.begin() + 4);
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

// The service is reached through static calls, so its state outlives a test. The fixture therefore
// resets it on both sides, and holds gInWorld at 1 only while a test runs.
class ServerConfigFilesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ServerConfigFiles::Reset();
    ServerConfigFiles::SetEnabled(true);
    gInWorld = 1;
  }
  void TearDown() override {
    gInWorld = 0;
    ServerConfigFiles::Reset();
    AppFixture::TearDown();
  }
  // Goes through the packet handler, so the header is read as well; the refusal test calls Receive
  // directly to see its return value.
  void Deliver(const std::vector<uint8_t>& p) { HandleConfigFile(PacketView(p.data(), p.size())); }
  // The uploads sent, as (slot, inflated text).
  std::vector<std::pair<int, std::string>> Uploads() const {
    // net.sent keeps growing, so a test that polls repeatedly clears it to see only the latest
    // uploads. A packet of just the four header bytes holds no stream to inflate and is read as
    // empty text.
    std::vector<std::pair<int, std::string>> out;
    for (const ClientPacket& p : net.sent)
      if (p[0] == 0xD0) out.push_back({p[3], p.size() > 4 ? Unzip(p.data() + 4, p.size() - 4) : std::string()});
    return out;
  }
};

TEST_F(ServerConfigFilesTest, SlotsNameTheirFilesAndTheEvenOnesNothing) {
  EXPECT_EQ(ServerConfigFiles::GetFileName(0), "ignore.lst");
  EXPECT_EQ(ServerConfigFiles::GetFileName(1), "kobscene.lst");
  EXPECT_EQ(ServerConfigFiles::GetFileName(3), "Desktop/common/ko.cfg");
  EXPECT_EQ(ServerConfigFiles::GetFileName(11), "Desktop/common/macros.txt");
  for (int slot : {-1, 2, 4, 6, 8, 10, 12, 255}) EXPECT_EQ(ServerConfigFiles::GetFileName(slot), "") << slot;
  // Whatever slot byte a server sends, the file stays in the installation:
  // a bare name or one under the common desktop folder, nothing that climbs.
  for (int slot = 0; slot <= 255; ++slot) {
    const std::string name = ServerConfigFiles::GetFileName(slot);
    if (name.empty()) continue;
    // rfind with position 0 serves as a starts-with test. kCommonFolder has to include its closing
    // slash, or the leaf would begin with '/' and fail the check below: "Desktop/common/ko.cfg"
    // must leave "ko.cfg".
    const std::string leaf = name.rfind(ServerConfigFiles::kCommonFolder, 0) == 0
                                 ? name.substr(std::string(ServerConfigFiles::kCommonFolder).size())
                                 : name;
    EXPECT_EQ(leaf.find('/'), std::string::npos) << slot;
    EXPECT_EQ(leaf.find(".."), std::string::npos) << slot;
  }
}

TEST_F(ServerConfigFilesTest, TheFirstPollUploadsEveryNonEmptyFileAndADeletedOneOnceEmpty) {
  plat::MakeFolders(file("Desktop/common"));
  write("Desktop/common/macros.txt", "macro one");
  // An empty file counts as nothing to send, so slot 0 adds no upload and the poll below yields
  // slot 11 alone.
  write("ignore.lst", "");
  ServerConfigFiles::Poll(true);
  // Asserted rather than expected, because the next line indexes the first element.
  ASSERT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(Uploads()[0], (std::pair<int, std::string>{11, "macro one"}));
  EXPECT_NE(ServerConfigFiles::Checksum(11), 0u);

  net.sent.clear();
  ServerConfigFiles::Poll(true);
  EXPECT_TRUE(Uploads().empty()) << "nothing changed";

  // Deleting a file that was uploaded is a change in its own right: it goes out once with empty
  // text, and the checksum falls back to 0.
  plat::RemoveFile(file("Desktop/common/macros.txt"));
  ServerConfigFiles::Poll(true);
  ASSERT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(Uploads()[0], (std::pair<int, std::string>{11, ""}));
  EXPECT_EQ(ServerConfigFiles::Checksum(11), 0u);
}

TEST_F(ServerConfigFilesTest, AnUnforcedPollWaitsFiveMinutesFromTheLastOne) {
  plat::MakeFolders(file("Desktop/common"));
  ServerConfigFiles::Poll(true);   // the last poll is now
  write("Desktop/common/desktop.kos", "layout");
  ServerConfigFiles::Poll(false);
  EXPECT_TRUE(Uploads().empty());
  // The wait must be exceeded, not just reached: at exactly kPollInterval nothing happens. One
  // tick later the first unforced poll only marks the work as due, and the one after it uploads,
  // so two calls are needed.
  plat::AdvanceVirtualClock(ServerConfigFiles::kPollInterval);
  ServerConfigFiles::Poll(false);
  EXPECT_TRUE(Uploads().empty()) << "not more than five minutes yet";
  plat::AdvanceVirtualClock(1);
  ServerConfigFiles::Poll(false);   // marks the poll due
  EXPECT_TRUE(Uploads().empty());
  ServerConfigFiles::Poll(false);
  EXPECT_EQ(Uploads().size(), 1u);
}

TEST_F(ServerConfigFilesTest, AFileThatDoesNotCompressInto4096BytesIsNeverSent) {
  plat::MakeFolders(file("Desktop/common"));
  // The text has to resist compression. The low bits of this generator repeat quickly (the lowest
  // eight every 256 steps), which deflate would squeeze well, so each byte is taken from bits 16
  // to 23 instead.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 9000; ++i) {
    x = x * 1103515245 + 12345;
    noise += char(x >> 16);
  }
  write("Desktop/common/chardata.mul", noise);
  ServerConfigFiles::Poll(true);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_NE(ServerConfigFiles::Checksum(5), 0u) << "kept, so that it is not tried again until it changes";
}

// Storing a server copy also records its checksum. Without that, the forced poll would take the
// new file for a local change and send it straight back.
TEST_F(ServerConfigFilesTest, AServerCopyIsStoredUnderTheCommonFolderAndCountsAsUnchanged) {
  Deliver(ConfigPacket(11, Zip("server macros")));
  EXPECT_EQ(read("Desktop/common/macros.txt"), "server macros");
  EXPECT_TRUE(log.has("LoadMacros"));
  ServerConfigFiles::Poll(true);
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(ServerConfigFilesTest, AnEmptyBodyDeliversAnEmptyFileAndUnusedSlotsWriteNothing) {
  plat::MakeFolders(file("Desktop/common"));
  write("Desktop/common/desktop.kos", "old");
  Deliver(ConfigPacket(9, {}));
  EXPECT_EQ(read("Desktop/common/desktop.kos"), "");
  // Slots 2, 12 and 200 have no file name, so even a valid stream must leave the folder listing
  // unchanged.
  for (uint8_t slot : {2, 12, 200}) Deliver(ConfigPacket(slot, Zip("x")));
  std::vector<std::string> names = plat::ListFolder(file("Desktop/common"));
  EXPECT_EQ(names, (std::vector<std::string>{"desktop.kos"}));
}

// What a server sends that cannot be a file the player keeps is refused:
// the local copy stays as it was.
TEST_F(ServerConfigFilesTest, BrokenStreamsAndBombsAreRefusedAndTheLocalFileKept) {
  plat::MakeFolders(file("Desktop/common"));
  write("Desktop/common/ko.cfg", "Music=on\n");
  // A mebibyte of one letter shrinks below 4096 bytes, as asserted next, so a limit on the packed
  // size would let it through; it is the inflated size that must be bounded.
  const std::vector<uint8_t> bomb = Zip(std::string(1 << 20, 'A'), 9);
  ASSERT_LT(bomb.size(), 4096u);
  // One byte past the 8192 that the end of this test shows to be accepted.
  const std::vector<uint8_t> justOver = Zip(std::string(8193, 'B'));
  std::vector<uint8_t> cut = Zip("Music=off\n");
  // A zlib stream ends in a four-byte checksum. Dropping three of those bytes leaves the text
  // itself complete but the stream unfinished, which must still count as broken.
  cut.resize(cut.size() - 3);
  const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t>* refused[] = {&bomb, &justOver, &cut, &garbage};
  for (const std::vector<uint8_t>* body : refused) {
    EXPECT_FALSE(ServerConfigFiles::Receive(3, body->data(), body->size()));
    EXPECT_EQ(read("Desktop/common/ko.cfg"), "Music=on\n");
  }
  // The upper bound is inclusive. Slot 9 is used so that ko.cfg keeps the content checked above.
  const std::vector<uint8_t> exact = Zip(std::string(8192, 'C'));
  EXPECT_TRUE(ServerConfigFiles::Receive(9, exact.data(), exact.size()));
  EXPECT_EQ(read("Desktop/common/desktop.kos").size(), 8192u);
}

// This choice reverses the usual rule that a stored server copy is not sent back: the upload
// happens during delivery, before any poll. The next forced poll then ends the choice.
TEST_F(ServerConfigFilesTest, WithTheServerCopyChosenAReceivedFileGoesBackAtOnce) {
  ServerConfigFiles::SetUseServerCopy(true);
  Deliver(ConfigPacket(9, Zip("desk")));
  ASSERT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(Uploads()[0].second, "desk");
  ServerConfigFiles::Poll(true);
  EXPECT_FALSE(ServerConfigFiles::GetUseServerCopy());
}

TEST_F(ServerConfigFilesTest, WithTheServiceOffNothingIsBuiltOrStored) {
  ServerConfigFiles::SetEnabled(false);
  g_Config.runtimeDebugMsg = 1;
  std::vector<std::string> messages;
  test::SpeechOutStandIn speech([&](const char* text, int, int) { messages.push_back(text); });
  speech.Install();
  ClientPacket p;
  EXPECT_FALSE(BuildLogoutPacket(&p));
  EXPECT_FALSE(BuildConfigFilePacket(&p, 3, 0, nullptr));
  Deliver(ConfigPacket(9, Zip("desk")));
  EXPECT_EQ(read("Desktop/common/desktop.kos"), "");
  // The debug lines appear although each call was turned down, so they tell of the attempt and not
  // of a packet built or a file stored.
  EXPECT_EQ(messages, (std::vector<std::string>{"Sending Logout OK packet!",
                                                "Sending config file packet to server!  File 3.",
                                                "Got config file packet from server!  File 9."}));
  speech.Remove();
  g_Config.runtimeDebugMsg = 0;

  ServerConfigFiles::SetEnabled(true);
  ASSERT_TRUE(BuildLogoutPacket(&p));
  EXPECT_EQ(p, (ClientPacket{0xD1, 1}));
  const uint8_t body[] = {9, 8};
  ASSERT_TRUE(BuildConfigFilePacket(&p, 7, 2, body));
  EXPECT_EQ(p, (ClientPacket{0xD0, 0, 6, 7, 9, 8}));
  // One byte above the 4096-byte body limit, refused even with the service on.
  std::vector<uint8_t> big(4097);
  EXPECT_FALSE(BuildConfigFilePacket(&p, 7, big.size(), big.data()));
}

// The 218 entries cover ids 0 to 217, so 218 and -1 lie just outside either end and must read as 0
// instead of reaching past the table.
TEST(PacketTableAccessors, ShowTheLengthWords) {
  EXPECT_EQ(GetPacketTableCount(), 218);
  EXPECT_TRUE(GetPacketLengthWord(0x1C) & 0x8000);
  EXPECT_EQ(GetPacketLengthWord(0x1B), 37);
  EXPECT_EQ(GetPacketLengthWord(218), 0);
  EXPECT_EQ(GetPacketLengthWord(-1), 0);
}

}  // namespace
