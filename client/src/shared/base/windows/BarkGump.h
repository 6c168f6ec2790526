// Overhead speech: short-lived texts over the object they belong to, or, for
// messages without an object, in a column at the lower left of the game
// area. Each text is a bark: a small window holding one picture of the
// word-wrapped text. `CBarkGump` shows 8-bit text in an ASCII font;
// `CUnicodeBarkGump` shows UTF-16 text in the Unicode font of the setting
// `BarkFontNumber`, with a one-pixel dark outline.
//
// The barks of one object form a chain, newest at the object's bark head,
// stacked upward from the object; object-less barks form the system chain.
// A bark lives for a time that grows with its lines, and goes earlier when
// its chain no longer fits the game area, when a right click closes it, or
// when its object goes. Every bark writes one journal line when it is made
// (comm/TextManager.h).
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CBarkGump : public CGump {
 public:
  static constexpr int32_t kObjectWrapWidth = 200;
  static constexpr int32_t kSystemWrapWidth = 320;
  // Object-less barks stand this far above the bottom (the Unicode ones 3
  // more, for their outline).
  static constexpr int32_t kSystemBottomGap = 45;
  static constexpr int32_t kUnicodeSystemBottomGap = 48;
  static constexpr int32_t kLineHeight = 15;
  static constexpr uint16_t kHighlightHue = 53;
  // At most this many barks that are not kept hang over one object.
  static constexpr int32_t kMaxUnkeptBarks = 3;

  CBarkGump(CObj* object, const char* text, uint16_t hue, uint16_t font, CGump* owner, bool keep);
  ~CBarkGump() override;
  // Leaves its chain (its object's, or the system texts'); the rest of the
  // chain is stacked again by the destructor.
  void LeaveLists() override;

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void CheckClick() override;
  bool IsInGameArea() override;
  bool IsClosable() override { return false; }
  bool IsBark() override { return true; }
  CGump* OwnerGump() override { return owner.get(); }
  bool BarkExpired(uint32_t now) override { return now - creationTime > displayTime; }
  void Reposition() override;

  virtual void RenderText(uint16_t textHue, bool clip);
  virtual bool IsAsciiText() { return true; }
  // The text shown, as UTF-16 (8-bit text widened byte by byte).
  virtual std::u16string WideText();

  // The translation service's answer: the second argument is the serial of
  // the object the text was said by, the fourth the translated text; the
  // others are not read. Shown over the object, when it still exists, in
  // hue 53, the bark font and the user's language.
  static void TranslateCallback(void* request, uint32_t serial, const char16_t* prefix, const char16_t* text);

  bool GetKeepFlag() const { return keep; }
  void StackBarks();
  // The bark's object is a mobile or a corpse (or it is a property label):
  // it is re-rendered highlighted under the pointer and takes clicks.
  bool IsSolid();

  uint32_t creationTime = 0;
  uint32_t displayTime = 0;
  int32_t anchorX = 0, anchorY = 0;
  int32_t unclampedX = 0, unclampedY = 0;
  bool keep = false;
  CBarkGump* older = nullptr;
  CBarkGump* newer = nullptr;
  // The window the text hangs over, when it is one; it may close first.
  LiveRef<CGump> owner;
  bool dragging = false, leftHeld = false;
  ClickCount click;
  std::string text;
  uint16_t hue = 0, font = 0;
  char language[4] = {'e', 'n', 'u', 0};
  // Whether a visible text in front overlaps this one, as the cover walk
  // numbered `coverWalk` found it (IsCovered).
  uint64_t coverWalk = 0;
  bool covered = false;

  // The newest object-less bark.
  static CBarkGump* systemHead;
  // Set while a stacking pass or a bulk deletion deletes barks: their
  // destructors do not re-stack.
  static bool stacking;

 protected:
  // The Unicode class builds the bark itself once its text is stored.
  CBarkGump(CObj* object, uint16_t hue, uint16_t font, CGump* owner, bool keep, bool unicode);
  // Construction after the text is stored: the journal line, the chain, the
  // size and position, the picture and the life time.
  void Build();
  virtual void JournalLine();
  virtual void Measure(int32_t wrapWidth, int32_t* w, int32_t* h);
  int32_t WrapWidth() const { return object ? kObjectWrapWidth : kSystemWrapWidth; }
  // Whether the object is a dynamic item inside a container.
  bool InContainer() const;
  // A message of no object and no window: it stands in the column at the
  // world's lower left, behind the windows.
  bool InWorldColumn() const;
  void Limits(int32_t* right, int32_t* bottom);
  void ClampToLimits();
  void SingleClick();

 private:
  // Whether the object of generation `kindOf_` is a dynamic item (not a
  // mobile): what InContainer asks first, fixed for an object.
  mutable uint64_t kindOf_ = 0;
  mutable bool overItem_ = false;
};

class CUnicodeBarkGump : public CBarkGump {
 public:
  // A null language stores "enu".
  CUnicodeBarkGump(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                   CGump* owner);
  void RenderText(uint16_t textHue, bool clip) override;
  bool IsAsciiText() override { return false; }
  std::u16string WideText() override { return wide; }

  std::u16string wide;

 protected:
  void JournalLine() override;
  void Measure(int32_t wrapWidth, int32_t* w, int32_t* h) override;
};

// The translated speech of incoming speech: the same as the bark's answer.
void ShowTranslatedSpeech(void* request, uint32_t serial, const char16_t* prefix, const char16_t* text);

// True when a bark in front of this one in the top-level list overlaps it.
bool IsCovered(CBarkGump* bark);
// Every 0 pixel of the interior (one pixel in from each border) that touches,
// among its 8 neighbours, a pixel that is neither 0 nor `colour` becomes
// `colour`.
void OutlineBitmap(uint16_t* pixels, int32_t width, int32_t height, uint16_t colour);
// The colour a Unicode bark of the hue is drawn in (entry 30 of its ramp).
uint16_t UnicodeBarkColour(uint16_t hue);
// The life of a bark of n lines, in milliseconds, by `BarkTimeModifier` and
// `ScaleBarkTimes`.
uint32_t BarkDisplayTime(int32_t lines);
// The half-and-half blend of a covered bark's pixel over what lies behind.
uint16_t BlendCoveredPixel(uint16_t behind, uint16_t pixel, bool use565);

// The world objects' overhead texts: an 8-bit bark (kept or not) and the
// Unicode ones, each after trimming the object's chain.
CBarkGump* AddObjectBark(CObj* object, const char* text, uint16_t hue, uint16_t font, bool keep,
                         CGump* owner = nullptr);
CBarkGump* AddObjectUnicodeBark(CObj* object, const char16_t* text, uint16_t hue, uint16_t font,
                                const char* language, CGump* owner, bool replacing);

struct BarkContents;
// The world model's seams for its overhead texts, installed at start-up: a
// bark made and deleted for an object, the chain walked, and a bark
// described and made again (with the journal held back) when its object is
// rebuilt.
CBarkGump* NewWorldBark(CObj* object, const std::u16string& text, int32_t font, uint16_t hue);
void DeleteWorldBark(CObj* object, CBarkGump* bark, bool quiet);
CBarkGump* OlderBark(CBarkGump* bark);
bool IsBarkKept(CBarkGump* bark);
void AddWorldUnicodeBark(CObj* object, const std::u16string& text, int16_t font, int16_t hue,
                         const std::string& language);
bool DescribeWorldBark(CBarkGump* bark, BarkContents* contents);
void RestoreWorldBark(CObj* object, const BarkContents& contents);
void RestackObjectBarks(CObj* object);
// Deletes a text without stacking its chain again: for a walk that deletes
// several and holds the others meanwhile (a chain stacked inside the walk
// may delete them); the next text's making stacks the chain.
void DeleteBarkQuietly(CBarkGump* bark);
// Every chain of texts (over objects and the system's) placed again and
// stacked to the limits of the game window and the screen as they are now:
// either may have shrunk under texts that fitted.
void RestackAllBarks();
