// Movies through FFmpeg: libavformat finds the video and the sound stream,
// libavcodec decodes them and libswscale scales each frame to the area it is
// shown in. The sound is read through a demuxer of its own on the same file,
// so that each stream is read at its own pace: the sound runs ahead of the
// picture by as much as the ring it plays from holds, however the file
// interleaves them. The libraries load with the first movie
// (movie_library.h).
#include "platform/movie.h"

#include "platform/movie_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// One stream of a file being decoded: its demuxer, its decoder and the
// frame last decoded.
struct Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  bool drained = false;
};

bool OpenStream(Decoding* d, const std::string& path, AVMediaType type) {
  if (avformat_open_input(&d->format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(d->format, nullptr) < 0) return false;
  d->stream = av_find_best_stream(d->format, type, -1, -1, nullptr, 0);
  return d->stream >= 0;
}

// The stream's decoder, and the frame and packet it decodes through.
bool OpenDecoder(Decoding* d) {
  const AVCodec* decoder = avcodec_find_decoder(d->format->streams[d->stream]->codecpar->codec_id);
  d->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  d->frame = av_frame_alloc();
  d->packet = av_packet_alloc();
  return d->codec && d->frame && d->packet &&
         avcodec_parameters_to_context(d->codec, d->format->streams[d->stream]->codecpar) >= 0 &&
         avcodec_open2(d->codec, decoder, nullptr) >= 0;
}

void Release(Decoding* d) {
  av_packet_free(&d->packet);
  av_frame_free(&d->frame);
  avcodec_free_context(&d->codec);
  avformat_close_input(&d->format);
}

// The next frame of the stream into d->frame; false at its end or when it
// cannot be decoded. Packets of the file's other streams are passed over.
bool DecodeNext(Decoding* d) {
  for (;;) {
    const int got = avcodec_receive_frame(d->codec, d->frame);
    if (got == 0) return true;
    if (got != AVERROR(EAGAIN) || d->drained) return false;
    if (av_read_frame(d->format, d->packet) < 0) {
      d->drained = true;
      avcodec_send_packet(d->codec, nullptr);
      continue;
    }
    if (d->packet->stream_index == d->stream) avcodec_send_packet(d->codec, d->packet);
    av_packet_unref(d->packet);
  }
}

// The frame count of a file: its video packets, read once through.
int32_t CountFrames(const std::string& path) {
  Decoding d;
  int32_t count = 0;
  if (OpenStream(&d, path, AVMEDIA_TYPE_VIDEO)) {
    AVPacket* p = av_packet_alloc();
    while (p && av_read_frame(d.format, p) >= 0) {
      if (p->stream_index == d.stream) ++count;
      av_packet_unref(p);
    }
    av_packet_free(&p);
  }
  Release(&d);
  return count;
}

// Sample `i` of channel `c` of a decoded sound frame as 16 bits, whatever
// the decoder's sample format; 0 for a format it does not name here.
int16_t SampleAt(const AVFrame* f, int c, int i, int channels) {
  const AVSampleFormat format = AVSampleFormat(f->format);
  const bool planar = format >= AV_SAMPLE_FMT_U8P && format != AV_SAMPLE_FMT_S64;
  const uint8_t* base = f->extended_data[planar ? c : 0];
  const size_t at = planar ? size_t(i) : size_t(i) * size_t(channels) + size_t(c);
  auto scaled = [](double v) { return int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0)); };
  switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
      return int16_t((int(base[at]) - 128) * 256);
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: {
      int16_t v;
      std::memcpy(&v, base + at * 2, 2);
      return v;
    }
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: {
      int32_t v;
      std::memcpy(&v, base + at * 4, 4);
      return int16_t(v >> 16);
    }
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_S64P: {
      int64_t v;
      std::memcpy(&v, base + at * 8, 8);
      return int16_t(v >> 48);
    }
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: {
      float v;
      std::memcpy(&v, base + at * 4, 4);
      return scaled(v);
    }
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: {
      double v;
      std::memcpy(&v, base + at * 8, 8);
      return scaled(v);
    }
    default:
      return 0;
  }
}

}  // namespace

struct Movie {
  Decoding video;
  Decoding sound;   // no decoder: the movie is silent
  SwsContext* scaler = nullptr;
  int32_t frames = 0;
  double rate = 15.0;
  bool decoded = false;
  uint32_t soundRate = 0;
  std::vector<int16_t> pending;   // stereo frames decoded and not yet read
  size_t pendingAt = 0;
  std::vector<uint8_t> rgb;
};

namespace {
// The movies open now: the libraries stay while one reads through them.
int g_openMovies = 0;
}  // namespace

Movie* OpenMovie(const std::string& path) {
  if (!movie::LoadLibrary()) return nullptr;
  av_log_set_level(AV_LOG_QUIET);
  auto* m = new Movie;
  ++g_openMovies;
  m->frames = CountFrames(path);
  bool ok = m->frames > 0 && OpenStream(&m->video, path, AVMEDIA_TYPE_VIDEO) && OpenDecoder(&m->video);
  if (ok) {
    AVStream* s = m->video.format->streams[m->video.stream];
    AVRational r = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
    if (r.num > 0 && r.den > 0) m->rate = av_q2d(r);
    // A sound track that does not open leaves the movie silent, not unplayed.
    if (OpenStream(&m->sound, path, AVMEDIA_TYPE_AUDIO) && OpenDecoder(&m->sound) && m->sound.codec->sample_rate > 0)
      m->soundRate = uint32_t(m->sound.codec->sample_rate);
    else
      Release(&m->sound);
  }
  if (!ok) {
    CloseMovie(m);
    return nullptr;
  }
  return m;
}

void CloseMovie(Movie* movie) {
  if (!movie) return;
  sws_freeContext(movie->scaler);
  Release(&movie->video);
  Release(&movie->sound);
  delete movie;
  --g_openMovies;
}

bool ReleaseMovieLibrary() {
  if (g_openMovies > 0) return false;
  if (movie::LibraryLoaded()) movie::ReleaseLibrary();
  return true;
}

bool MovieLibraryLoaded() { return movie::LibraryLoaded(); }

int32_t MovieFrameCount(const Movie* movie) { return movie ? movie->frames : 0; }
double MovieFrameRate(const Movie* movie) { return movie ? movie->rate : 0.0; }

bool DecodeNextMovieFrame(Movie* m) {
  if (!m || !DecodeNext(&m->video)) return false;
  m->decoded = true;
  return true;
}

void CopyMovieFrame(Movie* m, uint16_t* dest, int32_t pitch, int32_t width, int32_t height, bool use565) {
  if (!m || !m->decoded || width <= 0 || height <= 0) return;
  const AVFrame* f = m->video.frame;
  m->scaler = sws_getCachedContext(m->scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                   AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m->scaler) return;
  m->rgb.resize(size_t(width) * size_t(height) * 3);
  uint8_t* planes[4] = {m->rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 3, 0, 0, 0};
  sws_scale(m->scaler, f->data, f->linesize, 0, f->height, planes, strides);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = m->rgb.data() + size_t(y) * size_t(width) * 3;
    uint16_t* d = dest + size_t(y) * size_t(pitch);
    for (int32_t x = 0; x < width; ++x, s += 3)
      d[x] = use565 ? uint16_t((s[0] >> 3) << 11 | (s[1] >> 2) << 5 | s[2] >> 3)
                    : uint16_t((s[0] >> 3) << 10 | (s[1] >> 3) << 5 | s[2] >> 3);
  }
}

uint32_t MovieSoundRate(const Movie* movie) { return movie ? movie->soundRate : 0; }

uint32_t ReadMovieSound(Movie* m, int16_t* stereo, uint32_t frames) {
  if (!m || !m->sound.codec) return 0;
  uint32_t done = 0;
  while (done < frames) {
    if (m->pendingAt < m->pending.size()) {
      const size_t run = std::min(m->pending.size() - m->pendingAt, size_t(frames - done) * 2);
      std::copy_n(m->pending.begin() + ptrdiff_t(m->pendingAt), run, stereo + size_t(done) * 2);
      m->pendingAt += run;
      done += uint32_t(run / 2);
      continue;
    }
    if (!DecodeNext(&m->sound)) break;
    // A mono track sounds on both sides; of more channels the first two are
    // heard.
    const AVFrame* f = m->sound.frame;
    const int channels = std::max(f->ch_layout.nb_channels, 1);
    m->pending.resize(size_t(f->nb_samples) * 2);
    m->pendingAt = 0;
    for (int i = 0; i < f->nb_samples; ++i) {
      m->pending[size_t(i) * 2] = SampleAt(f, 0, i, channels);
      m->pending[size_t(i) * 2 + 1] = SampleAt(f, channels > 1 ? 1 : 0, i, channels);
    }
  }
  return done;
}

}  // namespace plat
