/*
 * The recording defaults build an AudioRequest and pass it through Keep into one shared list,
 * which takes no lock.
 */
#include "audio/AudioServices.h"

namespace {

constexpr size_t kRecordedRequests = 256;

// Built on first call, so a request made during static initialisation still finds a live list.
std::vector<AudioRequest>& Record() {
  static std::vector<AudioRequest> requests;
  return requests;
}

void Keep(const AudioRequest& request) {
  std::vector<AudioRequest>& r = Record();
  // Dropping the oldest before adding holds the size at 256: request 257 pushes out request 1.
  if (r.size() >= kRecordedRequests) r.erase(r.begin());
  r.push_back(request);
}

}  // namespace

void AudioServices::SetAmbientSound(int32_t id) { Keep(AudioRequest{AudioRequest::Kind::kAmbient, id}); }

// Only the id is kept, so plays differing just in pan or volume compare equal.
void AudioServices::PlaySound(int32_t id, int32_t, int32_t, int32_t, int32_t, int32_t) {
  Keep(AudioRequest{AudioRequest::Kind::kSound, id});
}

void AudioServices::PlaySoundAt(int32_t id, int32_t x, int32_t y, int32_t z, float volumeScale, int32_t, int32_t,
                                int32_t) {
  Keep(AudioRequest{AudioRequest::Kind::kSoundAt, id, x, y, z, volumeScale});
}

void AudioServices::PlayServerSong(int32_t song) { Keep(AudioRequest{AudioRequest::Kind::kServerSong, song}); }

// This is the live list, not a copy: later requests or a clear change it and can invalidate
// iterators.
const std::vector<AudioRequest>& RecordedAudioRequests() { return Record(); }
void ClearRecordedAudioRequests() { Record().clear(); }
