// The house part lists and suppinfo.txt: the first byte chooses the file
// (walls, floors, doors, stairs, misc, teleporters, suppinfo), the rest is
// its text. The file is read the way the design state reads it (through
// the file manager at its start) and every query of the lists is asked
// over the ids and graphics the file names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "house/HouseDesignGrid.h"
#include "house/HouseDesignManager.h"
#include "support/FuzzSupport.h"
#include "world/TileData.h"

namespace {

const char* const kFiles[] = {"walls.txt", "floors.txt", "doors.txt", "stairs.txt",
                              "misc.txt",  "teleprts.txt", "suppinfo.txt"};

void Init() {
  fuzz::StartFileManager();
  AllocateTileData();
}

void AskLists(const HouseDesignManager& m) {
  uint32_t cells[16];
  for (const HousePartList* list : {&m.walls, &m.floors, &m.doors, &m.stairs, &m.misc, &m.teleporters})
    for (const HousePartSet& s : list->sets) {
      m.GetWallPieces(s.category, s.id, true, cells);
      m.GetWallPieces(-1, s.id, false, cells);
      m.GetMiscPieces(s.category, s.id, cells);
      m.GetSetPieces(s.id, list->kind, cells);
      m.GetStairCells(s.id, s.id & 1, cells);
      (void)m.GetStairMulti(s.id & 15, s.id);
      (void)m.CountWallSets(s.category);
      (void)m.CountMiscSets(s.category);
      for (int32_t piece : s.pieces) {
        HousePartKind kind;
        int32_t category = 0, id = 0;
        bool alternate = false;
        (void)m.FindPartOfGraphic(uint16_t(piece), &kind, &category, &id, &alternate);
        (void)m.IsFixture(uint16_t(piece));
        (void)m.StairKind(uint16_t(piece));
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  const size_t which = in.TakeU8() % 7;
  fuzz::Run([&] {
    fuzz::WriteInstallFile(kFiles[which], in.data, in.size);
    if (which == 6) {
      SupportInfoTable::LoadSupportInfo();
      for (uint16_t g = 0; g < 64; ++g) {
        (void)SupportInfoTable::Attaches(g, uint16_t(g + 1), g % 3 - 1, 0);
        (void)SupportInfoTable::LeansSouthEast(g);
      }
    } else {
      HouseDesignManager m;
      AskLists(m);
    }
    SupportInfoTable::LoadText(reinterpret_cast<const char*>(in.data), in.size);
    (void)HousePartList::LoadText(reinterpret_cast<const char*>(in.data), in.size, HousePartKind(which % 6 + 1));
  });
  fuzz::RemoveInstallFile(kFiles[which]);
  return 0;
}
