// A sound record of any bytes, played and streamed on the null device: the
// first byte picks looping and how the index states the record's length
// (its size, shorter, longer), the rest is the record.
#include "audio/SoundManager.h"
#include "platform/audio.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t mode = in.TakeU8();
  const std::span<const uint8_t> record(in.data, in.size);
  int32_t stated = int32_t(record.size());
  if ((mode & 6) == 2) stated /= 2;
  if ((mode & 6) == 4) stated += 70000;
  SoundManager::SetRecordSource({[&](int32_t, int32_t* offset, int32_t* length) {
                                   *offset = 0;
                                   *length = stated;
                                   return true;
                                 },
                                 [&](int32_t) { return record; }});
  static bool started = [] {
    SoundManager::CSoundManager();
    SoundManager::SetEnabled(true);
    SoundManager::InitDirectSound();
    return true;
  }();
  (void)started;
  SoundManager::PlaySound(7, 0, 0, (mode & 1) != 0, 0, true);
  for (int i = 0; i < 6; ++i) {
    plat::AdvanceAudio(12000);
    SoundManager::Update();
  }
  plat::TakeCapturedAudio();
  SoundManager::SetRecordSource({});
  for (int i = 0; i < 8; ++i) SoundManager::Channel(i).StopAndFree();
  return 0;
}
