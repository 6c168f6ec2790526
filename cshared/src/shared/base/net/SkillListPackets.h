// The server's skills packet (0x3A): the player's list (with or without
// caps), another character's list, one skill's update, and the skill names.
// It fills the skill store (windows/SkillValues.h) and the skills windows.
#pragma once

class PacketView;

void HandleSkillList(const PacketView& packet);
