// Movies through FFmpeg: libavformat finds the video stream, libavcodec
// decodes it and libswscale scales each frame to the area it is shown in.
// The libraries load with the first movie (movie_library.h).
#include "platform/movie.h"

#include "platform/movie_library.h"

#include <vector>

namespace plat {

struct Movie {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  int32_t frames = 0;
  double rate = 15.0;
  bool decoded = false;
  bool drained = false;
  std::vector<uint8_t> rgb;
};

namespace {

bool OpenStreams(Movie* m, const std::string& path) {
  if (avformat_open_input(&m->format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(m->format, nullptr) < 0) return false;
  m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  return m->stream >= 0;
}

void Release(Movie* m) {
  sws_freeContext(m->scaler);
  av_packet_free(&m->packet);
  av_frame_free(&m->frame);
  avcodec_free_context(&m->codec);
  avformat_close_input(&m->format);
}

// The frame count of a file: its video packets, read once through.
int32_t CountFrames(const std::string& path) {
  Movie m;
  int32_t count = 0;
  if (OpenStreams(&m, path)) {
    AVPacket* p = av_packet_alloc();
    while (p && av_read_frame(m.format, p) >= 0) {
      if (p->stream_index == m.stream) ++count;
      av_packet_unref(p);
    }
    av_packet_free(&p);
  }
  Release(&m);
  return count;
}

}  // namespace

Movie* OpenMovie(const std::string& path) {
  if (!movie::LoadLibrary()) return nullptr;
  av_log_set_level(AV_LOG_QUIET);
  auto* m = new Movie;
  m->frames = CountFrames(path);
  bool ok = m->frames > 0 && OpenStreams(m, path);
  if (ok) {
    AVStream* s = m->format->streams[m->stream];
    const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
    m->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    ok = m->codec && avcodec_parameters_to_context(m->codec, s->codecpar) >= 0 &&
         avcodec_open2(m->codec, decoder, nullptr) >= 0;
    AVRational r = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
    if (r.num > 0 && r.den > 0) m->rate = av_q2d(r);
  }
  m->frame = av_frame_alloc();
  m->packet = av_packet_alloc();
  if (!ok || !m->frame || !m->packet) {
    CloseMovie(m);
    return nullptr;
  }
  return m;
}

void CloseMovie(Movie* movie) {
  if (!movie) return;
  Release(movie);
  delete movie;
}

int32_t MovieFrameCount(const Movie* movie) { return movie ? movie->frames : 0; }
double MovieFrameRate(const Movie* movie) { return movie ? movie->rate : 0.0; }

bool DecodeNextMovieFrame(Movie* m) {
  if (!m) return false;
  for (;;) {
    const int got = avcodec_receive_frame(m->codec, m->frame);
    if (got == 0) {
      m->decoded = true;
      return true;
    }
    if (got != AVERROR(EAGAIN) || m->drained) return false;
    if (av_read_frame(m->format, m->packet) < 0) {
      m->drained = true;
      avcodec_send_packet(m->codec, nullptr);
      continue;
    }
    if (m->packet->stream_index == m->stream) avcodec_send_packet(m->codec, m->packet);
    av_packet_unref(m->packet);
  }
}

void CopyMovieFrame(Movie* m, uint16_t* dest, int32_t pitch, int32_t width, int32_t height, bool use565) {
  if (!m || !m->decoded || width <= 0 || height <= 0) return;
  m->scaler = sws_getCachedContext(m->scaler, m->frame->width, m->frame->height, AVPixelFormat(m->frame->format),
                                   width, height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m->scaler) return;
  m->rgb.resize(size_t(width) * size_t(height) * 3);
  uint8_t* planes[4] = {m->rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 3, 0, 0, 0};
  sws_scale(m->scaler, m->frame->data, m->frame->linesize, 0, m->frame->height, planes, strides);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = m->rgb.data() + size_t(y) * size_t(width) * 3;
    uint16_t* d = dest + size_t(y) * size_t(pitch);
    for (int32_t x = 0; x < width; ++x, s += 3)
      d[x] = use565 ? uint16_t((s[0] >> 3) << 11 | (s[1] >> 2) << 5 | s[2] >> 3)
                    : uint16_t((s[0] >> 3) << 10 | (s[1] >> 3) << 5 | s[2] >> 3);
  }
}

}  // namespace plat
