// The incoming commands that reach the messenger's windows and stores; the
// dispatcher (MessengerProtocol.cpp) calls them with the whole line and the
// line's argument.
#pragma once

#include <string_view>

namespace messenger {

// "/e": the game master ended the chat.
void HandleChatEnded(std::u16string_view line, std::u16string_view argument);
// "/i": a game master offers a chat.
void HandleChatOffer(std::u16string_view line, std::u16string_view argument);
// "/m": a line of the game master's.
void HandleChatLine(std::u16string_view line, std::u16string_view argument);
// "/b": the contact list.
void HandleContactList(std::u16string_view line, std::u16string_view argument);
// "/s": the message list.
void HandleMessageList(std::u16string_view line, std::u16string_view argument);
// "/r": a message body.
void HandleMessageBody(std::u16string_view line, std::u16string_view argument);

}  // namespace messenger
