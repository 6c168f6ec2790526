// The SDL library, loaded when the SDL backend starts rather than when the
// program does: a headless client (tests, tools, servers of the demo) never
// maps the window system's libraries that SDL brings along, and a desktop
// client maps them once, at the same point.
//
// The backend includes this header instead of <SDL.h>: the SDL names it
// calls then stand for the entries of `g_library`, filled by LoadLibrary
// from the library's own symbols. Only the functions named below may be
// called; a new one is added to the list and to the names at the end.
#pragma once

#include <SDL.h>

#define KO_SDL_FUNCTIONS(X) \
  X(SDL_CaptureMouse) \
  X(SDL_CreateColorCursor) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateSystemCursor) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_FreeCursor) \
  X(SDL_FreeSurface) \
  X(SDL_GetClipboardText) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDefaultCursor) \
  X(SDL_GetDesktopDisplayMode) \
  X(SDL_GetError) \
  X(SDL_GetHint) \
  X(SDL_GetMouseState) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_Init) \
  X(SDL_MaximizeWindow) \
  X(SDL_PeepEvents) \
  X(SDL_PollEvent) \
  X(SDL_PumpEvents) \
  X(SDL_PushEvent) \
  X(SDL_RaiseWindow) \
  X(SDL_Quit) \
  X(SDL_RestoreWindow) \
  X(SDL_SetClipboardText) \
  X(SDL_SetCursor) \
  X(SDL_SetHint) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowInputFocus) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowResizable) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowCursor) \
  X(SDL_ShowMessageBox) \
  X(SDL_StartTextInput) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_UpperBlit) \
  X(SDL_UpperBlitScaled) \
  X(SDL_WaitEventTimeout) \
  X(SDL_WarpMouseInWindow) \
  X(SDL_free)

namespace plat::sdl {

struct Library {
#define KO_SDL_ENTRY(name) decltype(&::name) name = nullptr;
  KO_SDL_FUNCTIONS(KO_SDL_ENTRY)
#undef KO_SDL_ENTRY
};
extern Library g_library;

// Loads the library and every entry once; false (the platform's last error
// set) when the library or one of its functions is missing.
bool LoadLibrary();

}  // namespace plat::sdl

#ifndef KO_SDL_LIBRARY_LOADER
#define SDL_CaptureMouse (::plat::sdl::g_library.SDL_CaptureMouse)
#define SDL_CreateColorCursor (::plat::sdl::g_library.SDL_CreateColorCursor)
#define SDL_CreateRGBSurfaceWithFormatFrom (::plat::sdl::g_library.SDL_CreateRGBSurfaceWithFormatFrom)
#define SDL_CreateSystemCursor (::plat::sdl::g_library.SDL_CreateSystemCursor)
#define SDL_CreateWindow (::plat::sdl::g_library.SDL_CreateWindow)
#define SDL_DestroyWindow (::plat::sdl::g_library.SDL_DestroyWindow)
#define SDL_FillRect (::plat::sdl::g_library.SDL_FillRect)
#define SDL_FreeCursor (::plat::sdl::g_library.SDL_FreeCursor)
#define SDL_FreeSurface (::plat::sdl::g_library.SDL_FreeSurface)
#define SDL_GetClipboardText (::plat::sdl::g_library.SDL_GetClipboardText)
#define SDL_GetCurrentVideoDriver (::plat::sdl::g_library.SDL_GetCurrentVideoDriver)
#define SDL_GetDefaultCursor (::plat::sdl::g_library.SDL_GetDefaultCursor)
#define SDL_GetDesktopDisplayMode (::plat::sdl::g_library.SDL_GetDesktopDisplayMode)
#define SDL_GetError (::plat::sdl::g_library.SDL_GetError)
#define SDL_GetHint (::plat::sdl::g_library.SDL_GetHint)
#define SDL_GetMouseState (::plat::sdl::g_library.SDL_GetMouseState)
#define SDL_GetWindowFlags (::plat::sdl::g_library.SDL_GetWindowFlags)
#define SDL_GetWindowPosition (::plat::sdl::g_library.SDL_GetWindowPosition)
#define SDL_GetWindowSize (::plat::sdl::g_library.SDL_GetWindowSize)
#define SDL_GetWindowSurface (::plat::sdl::g_library.SDL_GetWindowSurface)
#define SDL_MaximizeWindow (::plat::sdl::g_library.SDL_MaximizeWindow)
#define SDL_Init (::plat::sdl::g_library.SDL_Init)
#define SDL_PeepEvents (::plat::sdl::g_library.SDL_PeepEvents)
#define SDL_PollEvent (::plat::sdl::g_library.SDL_PollEvent)
#define SDL_PumpEvents (::plat::sdl::g_library.SDL_PumpEvents)
#define SDL_PushEvent (::plat::sdl::g_library.SDL_PushEvent)
#define SDL_RaiseWindow (::plat::sdl::g_library.SDL_RaiseWindow)
#define SDL_RestoreWindow (::plat::sdl::g_library.SDL_RestoreWindow)
#define SDL_Quit (::plat::sdl::g_library.SDL_Quit)
#define SDL_SetClipboardText (::plat::sdl::g_library.SDL_SetClipboardText)
#define SDL_SetCursor (::plat::sdl::g_library.SDL_SetCursor)
#define SDL_SetHint (::plat::sdl::g_library.SDL_SetHint)
#define SDL_SetWindowFullscreen (::plat::sdl::g_library.SDL_SetWindowFullscreen)
#define SDL_SetWindowInputFocus (::plat::sdl::g_library.SDL_SetWindowInputFocus)
#define SDL_SetWindowMinimumSize (::plat::sdl::g_library.SDL_SetWindowMinimumSize)
#define SDL_SetWindowPosition (::plat::sdl::g_library.SDL_SetWindowPosition)
#define SDL_SetWindowResizable (::plat::sdl::g_library.SDL_SetWindowResizable)
#define SDL_SetWindowSize (::plat::sdl::g_library.SDL_SetWindowSize)
#define SDL_SetWindowTitle (::plat::sdl::g_library.SDL_SetWindowTitle)
#define SDL_ShowCursor (::plat::sdl::g_library.SDL_ShowCursor)
#define SDL_ShowMessageBox (::plat::sdl::g_library.SDL_ShowMessageBox)
#define SDL_StartTextInput (::plat::sdl::g_library.SDL_StartTextInput)
#define SDL_UpdateWindowSurface (::plat::sdl::g_library.SDL_UpdateWindowSurface)
#define SDL_UpdateWindowSurfaceRects (::plat::sdl::g_library.SDL_UpdateWindowSurfaceRects)
#define SDL_UpperBlit (::plat::sdl::g_library.SDL_UpperBlit)
#define SDL_UpperBlitScaled (::plat::sdl::g_library.SDL_UpperBlitScaled)
#define SDL_WaitEventTimeout (::plat::sdl::g_library.SDL_WaitEventTimeout)
#define SDL_WarpMouseInWindow (::plat::sdl::g_library.SDL_WarpMouseInWindow)
#define SDL_free (::plat::sdl::g_library.SDL_free)
#endif
