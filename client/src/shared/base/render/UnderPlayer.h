// What lies under the walking player, kept from one frame to the next.
//
// While the player walks, the view follows him: each frame scrolls the
// picture with the world, and his figure of the frame before moves with it,
// away from where he stands now. The frame's one rectangle is then his old
// place and his new one, some 5,000 pixels of dense statics drawn again
// from the table at about three times a full redraw's cost per pixel (each
// item pays its plan and its clip for the few rows it has there).
//
// Instead, the pixels of the world without him under his rectangle are kept
// as the frame drew them, before he was drawn. The next frame copies them
// back where his old figure now lies (the ring scrolled them with the
// world), which leaves the world without him over all of the rectangle;
// keeps the pixels under his new rectangle; and draws over them, clipped
// to his rectangle, only himself and the items a full redraw draws after
// him. Those are drawn again over what they wrote already, so each of them
// must write its pixels plainly (land, objects whose art is copied): a
// blend would take its own pixels for what lies under them, and a mobile
// or a band in front of him leaves the frame to the table. Behind him lie
// whatever announces its changes (objects, land, mobiles and their bands);
// an effect there leaves the frame to the table too.
//
// The kept pixels hold while nothing announces a change near them other
// than the player's own step (every announcement passes NoteChange), the
// frame state its items are drawn in stays, nothing asks a full redraw,
// and every frame draws the player's rectangle this way, as the frame's
// only rectangle; the pictures must go unlit (a lit pass changes the
// pixels in place, and they would be lit twice). Main thread only.
#pragma once

#include "render/DirtyRect.h"

class CDrawItem;

class UnderPlayer {
 public:
  // A change announced over `world` (world-screen). The player's own
  // announcements do not count (OwnAnnouncement).
  static void NoteChange(const ScreenRect& world);
  // The kept pixels no longer hold (a full redraw, a frame drawn otherwise).
  static void Forget();

  // While it lives, the announcements are the item's: they count unless the
  // item is the player.
  class OwnAnnouncement {
   public:
    explicit OwnAnnouncement(const CDrawItem* item);
    ~OwnAnnouncement();
    OwnAnnouncement(const OwnAnnouncement&) = delete;
    OwnAnnouncement& operator=(const OwnAnnouncement&) = delete;

   private:
    bool was_;
  };

  // While set, nothing forgets the kept pixels: a test's whole redraw, made
  // to compare a walked picture with, draws what the walk drew.
  static inline bool keptForComparison = false;

  // Frames whose player's rectangle was drawn over the kept pixels, and those
  // where they were kept first (tests, statistics).
  static inline int64_t framesOver = 0, framesKeeping = 0;
};
