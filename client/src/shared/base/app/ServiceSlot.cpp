/*
 * Keeps one process-wide list of the slots filled while a start-up step is named, ignoring fills
 * outside one.
 */
#include "app/ServiceSlot.h"

namespace {

struct StepFillState {
  const char* step = nullptr;
  std::vector<SlotFill> fills;
};

StepFillState& State() {
  static StepFillState state;
  return state;
}

}  // namespace

// Only the pointer is kept, so the name must outlive the step.
void BeginStepFills(const char* step) { State().step = step; }
void EndStepFills() { State().step = nullptr; }

void NoteSlotFilled(const std::type_info& interface) {
  StepFillState& state = State();
  if (state.step) state.fills.push_back({state.step, interface.name()});
}

const std::vector<SlotFill>& StepFills() { return State().fills; }
void ClearStepFills() { State().fills.clear(); }
