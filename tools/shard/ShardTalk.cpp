/*
 * Answers a spoken line by keyword. The 0xAD responder parses the request, BrennaAnswer splits the
 * text into lower-case words and looks them up in kTopics, and a match goes back as Unicode speech
 * from the second mobile. No state is kept between lines, and a line without a known word gets no
 * reply.
 */
#include "tools/shard/ShardTalk.h"

#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kBrennaHue = 0x0035;

struct Topic {
  std::initializer_list<const char16_t*> words;
  const char16_t* answer;
};

// Order is precedence: "news, hello" gets the greeting, since that topic is tried first. Entries
// must be plain lower-case letters, because Words yields nothing else.
const Topic kTopics[] = {
    {{u"hail", u"hello", u"hi", u"greetings"}, u"Well met! Ask me about the news, the weather or the market."},
    {{u"name"}, u"I am Brenna. I weave cloaks by the well."},
    {{u"news"}, u"A winged beast prowls by the wall. Go to war and double-click it, if you dare."},
    {{u"weather"}, u"The sky listens here: say rain, snow, storm or clear; dawn, day, dusk or night."},
    {{u"market", u"shop"}, u"Say buy and a merchant brings her goods; say sell and she buys from your pack."},
    {{u"bye", u"farewell"}, u"Safe roads, traveller."},
};

// The words of a line, lower case, split at anything not a letter.
std::vector<std::u16string> Words(const std::u16string& text) {
  // The last element is the word being built. A separator opens a new one just when it is
  // non-empty, so "Hi, Brenna!" gives "hi" and "brenna", and at most one empty word is left to
  // drop.
  std::vector<std::u16string> out(1);
  for (char16_t c : text) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c >= u'a' && c <= u'z')
      out.back() += c;
    else if (!out.back().empty())
      out.emplace_back();
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

std::u16string BrennaAnswer(const std::u16string& said) {
  const std::vector<std::u16string> words = Words(said);
  for (const Topic& t : kTopics)
    for (const char16_t* w : t.words)
      for (const std::u16string& heard : words)
        if (heard == w) return t.answer;
  return {};
}

void AddTalkDemo(Script& script, const DemoWorld& world) {
  const Mobile& brenna = world.mobiles[1];
  const SpeechLine line{brenna.serial, brenna.body, 0, kBrennaHue, 3, "Brenna"};
  AppendResponder(script, 0xAD, [line](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    const std::u16string answer = BrennaAnswer(said.text);
    if (answer.empty()) return std::vector<Packet>{};
    return std::vector<Packet>{BuildUnicodeSpeech(line, "ENU", answer)};
  });
}

}  // namespace shard
