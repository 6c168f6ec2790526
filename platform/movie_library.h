// The movie decoder's libraries, loaded when the first movie opens: they and
// what they bring along cost a start more than the rest of the program.
//
// movie.cpp includes this header instead of the decoder's: the decoder's
// names it calls then stand for the entries of `g_library`. Only the
// functions named below may be called; a new one is added to the list (with
// the library that has it) and to the names at the end.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#define KO_MOVIE_FUNCTIONS(X) \
  X(Format, av_find_best_stream) \
  X(Format, av_read_frame) \
  X(Format, avformat_close_input) \
  X(Format, avformat_find_stream_info) \
  X(Format, avformat_open_input) \
  X(Codec, av_packet_alloc) \
  X(Codec, av_packet_free) \
  X(Codec, av_packet_unref) \
  X(Codec, avcodec_alloc_context3) \
  X(Codec, avcodec_find_decoder) \
  X(Codec, avcodec_free_context) \
  X(Codec, avcodec_open2) \
  X(Codec, avcodec_parameters_to_context) \
  X(Codec, avcodec_receive_frame) \
  X(Codec, avcodec_send_packet) \
  X(Scale, sws_freeContext) \
  X(Scale, sws_getCachedContext) \
  X(Scale, sws_scale) \
  X(Util, av_frame_alloc) \
  X(Util, av_frame_free) \
  X(Util, av_log_set_level)

namespace plat::movie {

// The libraries, in the order of their names.
enum LibraryIndex { Format, Codec, Scale, Util };

struct Library {
#define KO_MOVIE_ENTRY(library, name) decltype(&::name) name = nullptr;
  KO_MOVIE_FUNCTIONS(KO_MOVIE_ENTRY)
#undef KO_MOVIE_ENTRY
};
extern Library g_library;

// Loads the libraries and every entry once, at the first call; false (the
// reason then also in the last error) when one is missing.
bool LoadLibrary();
// Clears the table and closes the libraries; the next LoadLibrary opens
// them again.
void ReleaseLibrary();
bool LibraryLoaded();

}  // namespace plat::movie

#ifndef KO_MOVIE_LIBRARY_LOADER
#define av_find_best_stream (::plat::movie::g_library.av_find_best_stream)
#define av_read_frame (::plat::movie::g_library.av_read_frame)
#define avformat_close_input (::plat::movie::g_library.avformat_close_input)
#define avformat_find_stream_info (::plat::movie::g_library.avformat_find_stream_info)
#define avformat_open_input (::plat::movie::g_library.avformat_open_input)
#define av_packet_alloc (::plat::movie::g_library.av_packet_alloc)
#define av_packet_free (::plat::movie::g_library.av_packet_free)
#define av_packet_unref (::plat::movie::g_library.av_packet_unref)
#define avcodec_alloc_context3 (::plat::movie::g_library.avcodec_alloc_context3)
#define avcodec_find_decoder (::plat::movie::g_library.avcodec_find_decoder)
#define avcodec_free_context (::plat::movie::g_library.avcodec_free_context)
#define avcodec_open2 (::plat::movie::g_library.avcodec_open2)
#define avcodec_parameters_to_context (::plat::movie::g_library.avcodec_parameters_to_context)
#define avcodec_receive_frame (::plat::movie::g_library.avcodec_receive_frame)
#define avcodec_send_packet (::plat::movie::g_library.avcodec_send_packet)
#define sws_freeContext (::plat::movie::g_library.sws_freeContext)
#define sws_getCachedContext (::plat::movie::g_library.sws_getCachedContext)
#define sws_scale (::plat::movie::g_library.sws_scale)
#define av_frame_alloc (::plat::movie::g_library.av_frame_alloc)
#define av_frame_free (::plat::movie::g_library.av_frame_free)
#define av_log_set_level (::plat::movie::g_library.av_log_set_level)
#endif
