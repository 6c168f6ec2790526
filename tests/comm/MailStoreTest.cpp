// The messenger's mail and contact stores: the Date header table, the list's
// headers, order, limit and address notices, the body replies with their end
// and dead markers, the outgoing mail text, the server's help mail, and the
// contact list's order and limit. Dates are read in universal time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MessengerState.h"
#include "support/RecordingComm.h"

namespace {

// Copies unit by unit and cuts each UTF-16 unit to one char, so the result is exact for ASCII text
// alone; expected values compared through it must stay ASCII.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
// Widens char by char without decoding UTF-8, so the test lists built with it must be ASCII too.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The stores, the account number, the mail host and the comm slot are process-wide, so the fixture
// empties them before a test as well as after it. The time zone is the one setting it puts back to
// its earlier value.
class MailStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string at once, because setenv may invalidate the pointer getenv
    // returned.
    const char* tz = std::getenv("TZ");
    savedTz = tz ? tz : "";
    // Kept apart from the text so that an unset TZ and an empty one are restored differently: the
    // first by unsetenv, the second by setenv with "".
    hadTz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ for its local time functions when tzset runs, hence the
    // call here and again after the restore.
    tzset();
    // From here on, commands the store functions send are kept in comm.sent as "command text", for
    // example "8 11".
    CommServicesSlot::Set(&comm);
    MessengerFreeMessages();
    MessengerFreeContacts();
    MessengerListState = 0;
  }
  void TearDown() override {
    MessengerFreeMessages();
    MessengerFreeContacts();
    MessengerMailHost.clear();
    MessengerAccountNumber = -1;
    // The recorder is a member of this fixture and dies with it, so the slot must let go of the
    // pointer first.
    CommServicesSlot::Set(nullptr);
    if (hadTz)
      setenv("TZ", savedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // The store's messages as "number:ToName:DateText".
  static std::vector<std::string> Stored() {
    // Follows store order, so a comparison with the returned list checks the sorting as well as
    // the contents. A message without a name or a readable date shows as "12::".
    std::vector<std::string> out;
    for (int i = 0; i < MessengerMessages.Count(); ++i) {
      const MessengerMessage& m = *MessengerMessages.At(i);
      out.push_back(std::to_string(m.number) + ":" + Narrow(m.toName) + ":" + Narrow(m.dateText));
    }
    return out;
  }
  static std::vector<std::string> ContactNames() {
    std::vector<std::string> out;
    for (int i = 0; i < MessengerContacts.Count(); ++i) out.push_back(Narrow(MessengerContacts.At(i)->name));
    return out;
  }

  RecordingComm comm;
  std::string savedTz;
  bool hadTz = false;
};

// Rows that expect a failure give just text and result; their date fields stay 0 and are not
// compared.
struct DateCase {
  const char* text;
  int result;
  // Expected on success: month (1-12), day, year, hour, minute.
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
};

// Pins the return codes as well as the times: 0 for a date read, -1 for a null argument or blank
// text, -2 for text that does not fit the form, -3 for a date no time value can hold.
TEST_F(MailStoreTest, DateHeadersReadByTheTable) {
  // The zone offset is subtracted to reach universal time: 23:15 at -0800 is 31:15, so 7:15 on the
  // 31st, and 23:15 at +0130 is 21:45 on the same day. The weekday is not checked against the
  // date: 5 January 2003 was a Sunday, yet the row that says Thu is read as well.
  const DateCase cases[] = {
      {"Mon, Dec 30 23:15:00 1999 GMT", 0, 12, 30, 1999, 23, 15},
      {"Mon, Dec 30 23:15:00 1999", 0, 12, 30, 1999, 23, 15},          // no zone: "UT"
      {"Mon, Dec 30 23:15:00 1999 PST", 0, 12, 31, 1999, 7, 15},       // P, S: 8 hours later
      {"Mon, Dec 30 23:15:00 1999 PDT", 0, 12, 31, 1999, 6, 15},
      {"Mon, Dec 30 23:15:00 1999 +0130", 0, 12, 30, 1999, 21, 45},    // +90 minutes
      {"Mon, Dec 30 23:15:00 1999 -0800", 0, 12, 31, 1999, 7, 15},     // -480
      {"Mon, Dec 30 23:15:00 1999 EDT", 0, 12, 31, 1999, 3, 15},       // -240
      {"Mon, Dec 30 23:15:00 1999 est", 0, 12, 31, 1999, 4, 15},
      {"Mon, Dec 30 23:15:00 1999 CST", 0, 12, 31, 1999, 5, 15},
      {"Mon, Dec 30 23:15:00 1999 MDT", 0, 12, 31, 1999, 5, 15},
      {"Mon, Dec 30 23:15:00 1999 Z", 0, 12, 30, 1999, 23, 15},
      {"Mon, Dec 30 23:15:00 1999 UT", 0, 12, 30, 1999, 23, 15},
      {"   Sun, Jan 5 08:00:00 2003 GMT", 0, 1, 5, 2003, 8, 0},          // leading blanks passed over
      {"Thu, Jun 5 08:00:00 2003 GMT", 0, 6, 5, 2003, 8, 0},
      {"Thu, Jul 5 08:00:00 2003 GMT", 0, 7, 5, 2003, 8, 0},
      {"Thu, Jan 5 08:00:00 2003 GMT", 0, 1, 5, 2003, 8, 0},
      {"Thu, Apr 5 08:00:00 2003 GMT", 0, 4, 5, 2003, 8, 0},
      {"Thu, Aug 5 08:00:00 2003 GMT", 0, 8, 5, 2003, 8, 0},
      {"Thu, Mar 5 08:00:00 2003 GMT", 0, 3, 5, 2003, 8, 0},
      {"Thu, May 5 08:00:00 2003 GMT", 0, 5, 5, 2003, 8, 0},
      {"Mon, Dec 30 23:15:00 1999 J", -2},
      {"Mon, Dec 30 23:15:00 1999 +01:30", -2},                          // six characters
      {"Mon, Dec 30 23:15:00 1999 ABCD", -2},                            // four characters
      {"Mon, Dec 30 23:15:00 1999 XST", -2},
      {"Mon, Dec 30 23:15:00 1999 +01x0", -2},
      {"Mon, Dec 30 23:15:00 1999 ABCDEFGHIJK", -2},                     // past the zone's field
      {"Mon, Xyz 30 23:15:00 1999 GMT", -2},
      {"Mon, Dec 30 23:15 1999 GMT", -2},                                // six fields
      {"Mon, Dec 30", -2},
      {"Mo", -2},
      {"", -1},
      {" \t ", -1},
      {"Mon, Dec 2147483647 23:59:59 2147483647 GMT", -3},               // past the last year a time holds
  };
  for (const DateCase& c : cases) {
    // Adds the row's text to a failure message, since the assertions below are shared by the whole
    // table.
    SCOPED_TRACE(c.text);
    struct tm t = {};
    ASSERT_EQ(MailParseDate(&t, c.text), c.result);
    // After a failure the contents of t are left unchecked, so callers should not rely on them.
    if (c.result != 0) continue;
    // struct tm counts months from 0 and years from 1900, hence the two corrections.
    EXPECT_EQ(t.tm_mon + 1, c.month);
    EXPECT_EQ(t.tm_mday, c.day);
    EXPECT_EQ(t.tm_year + 1900, c.year);
    EXPECT_EQ(t.tm_hour, c.hour);
    EXPECT_EQ(t.tm_min, c.minute);
  }
  struct tm t = {};
  EXPECT_EQ(MailParseDate(nullptr, "Mon, Dec 30 23:15:00 1999 GMT"), -1);
  EXPECT_EQ(MailParseDate(&t, nullptr), -1);
}

// A list of one message per entry: number, then its header lines.
std::u16string Message(int number, const std::string& to, const std::string& date, const std::string& extra = "") {
  // The bare number line opens a message and the header lines follow it. With an empty name the To
  // line becomes <@host> "" (c), which gives the empty recipient the order test needs.
  return Wide(std::to_string(number) + "\r\nTo: <" + to + "@host> \"" + to + "\" (c)\r\nFrom: <9@host> \"Brenna\"\r\n" +
              "Date: " + date + "\r\nSubject: s" + std::to_string(number) + "\r\n" + extra);
}

// Six messages arrive out of order to exercise the three rules at once: recipient name first, then
// date key, then arrival. Message 3 was sent at 23:15 PST, which is 07:15 the next day in
// universal time, so its date text is 12/31/99.
TEST_F(MailStoreTest, TheListIsOrderedByRecipientThenOldestFirst) {
  std::u16string list = Message(1, "Ann", "Mon, Jan 5 08:00:00 2003 GMT") +
                        Message(2, "Ann", "Mon, Dec 30 23:15:00 1999 GMT") +
                        Message(3, "", "Mon, Dec 30 23:15:00 1999 PST") +
                        Message(4, "Ann", "not a date") +
                        Message(5, "Ann", "Mon, Dec 30 23:15:00 1999 GMT") + Message(6, "ann", "Mon, Dec 30 23:15:00 1999 GMT");
  MessengerResetMessages();
  // SetUp put the state at 0, so the 3 seen here was set by the reset.
  EXPECT_EQ(MessengerListState, 3);
  MessengerParseList(list);
  // The keys of these years have wrapped below 0, so a failed date (empty,
  // key 0) sorts after them; equal keys keep the newcomer after; lower-case
  // names sort after upper-case ones.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"3::12/31/99", "2:Ann:12/30/99", "5:Ann:12/30/99", "1:Ann:1/5/03",
                                                "4:Ann:", "6:ann:12/30/99"}));
  // Index 3 is message 1 after sorting. The brackets and quotes around addresses and names are not
  // part of the stored fields.
  const MessengerMessage& first = *MessengerMessages.At(3);
  EXPECT_EQ(Narrow(first.toAddress), "Ann@host");
  EXPECT_EQ(Narrow(first.fromName), "Brenna");
  EXPECT_EQ(Narrow(first.fromAddress), "9@host");
  EXPECT_EQ(Narrow(first.subject), "s1");
  EXPECT_EQ(MessengerMessages.At(4)->sortKey, 0);
  // No message here is an address notice, so parsing the list sends nothing.
  EXPECT_TRUE(comm.sent.empty());
}

// The key is a signed 32-bit count of seconds built from 365-day years, so late dates wrap to
// negative values. The order of the list depends on that exact arithmetic.
TEST_F(MailStoreTest, SortKeyCountsSecondsInWrappingArithmetic) {
  MessengerParseList(Message(1, "A", "Mon, Dec 30 23:15:00 1999 GMT"));
  // Year 99, day of year 363.
  const int64_t expected = ((((365LL * 99 + 363) * 24 + 23) * 60 + 15) * 60);
  // The sum is 3153510900, past the int32_t limit of 2147483647. Cut to 32 bits it becomes
  // -1141456396. The same sum for 5 January 2003 at 08:00 gives -1046384896, which is why 2003
  // still sorts after 1999.
  EXPECT_EQ(MessengerMessages.At(0)->sortKey, int32_t(uint32_t(expected)));
}

// One list mixes line ends, letter case and token order. The address, name and comment are told
// apart by their brackets and quotes, not by their position, so the From line may put the address
// last.
TEST_F(MailStoreTest, HeaderLinesReadIgnoringCaseWithTheirLimits) {
  const std::string longSubject(300, 'x');
  // The line "0 not a message" opens no message, and the unknown X-Other header is passed over.
  // The next real number, 8, starts the second message.
  MessengerParseList(Wide("7\nTO: <a> \"Ann\nfrom: (c) \"Bob\" <b\nREAD: 1\r\nsubject: " + longSubject +
                          "\r\nX-Other: ignored\n0 not a message\n8\nRead: 0\n"));
  ASSERT_EQ(MessengerMessages.Count(), 2);
  // Message 8 has no To line, so its empty recipient name sorts ahead of "Ann" although it arrived
  // later.
  const MessengerMessage& unread = *MessengerMessages.At(0);
  const MessengerMessage& read = *MessengerMessages.At(1);
  EXPECT_EQ(unread.number, 8);
  EXPECT_EQ(read.number, 7);
  EXPECT_EQ(Narrow(read.toAddress), "a");
  EXPECT_EQ(Narrow(read.toName), "Ann");   // a token without its closer runs to the line end
  EXPECT_EQ(Narrow(read.fromName), "Bob");
  EXPECT_EQ(Narrow(read.fromAddress), "b");
  EXPECT_EQ(read.readState, 1);
  // The 300 characters are cut to the field limit and the message is kept.
  EXPECT_EQ(read.subject.size(), MessengerMessage::kFieldUnits);
  // Message 7 carries READ: 1 and message 8 carries Read: 0, so one of the two counts as unread.
  EXPECT_EQ(MessengerCountUnread(), 1);
}

// The messages share a recipient and have no date, so they stay in arrival order and index n-1
// holds number n. The last index, 1998, therefore holds number 1999, and number 2000 has been
// dropped.
TEST_F(MailStoreTest, TheTwoThousandthMessageIsNotStored) {
  std::u16string list;
  for (int n = 1; n <= 2000; ++n) list += Wide(std::to_string(n) + "\nTo: <x> \"x\"\nSubject: m\n");
  MessengerParseList(list);
  ASSERT_EQ(MessengerMessages.Count(), MessengerMessageStore::kMaxMessages);
  EXPECT_EQ(MessengerMessages.At(1998)->number, 1999);
}

// Both the sender "0"<0@0>(0) and the new_address subject are needed. Message 12 has the sender
// alone and message 13 the subject alone, and both stay in the store.
TEST_F(MailStoreTest, AnAddressNoticeIsDeletedAndTheContactsAskedForAfterTheList) {
  const std::u16string list =
      Wide("11\nFrom: \"0\"<0@0>(0) more\nSubject: new_address of Brenna\n"
           "12\nFrom: \"0\"<0@0>(0)\nSubject: Welcome\n"
           "13\nFrom: <9@host> \"Brenna\"\nSubject: NEW_ADDRESS\n");
  MessengerParseList(list);
  // Command 8 deletes notice 11 on the server; command 2 then asks for the contacts. The deletion
  // has to come first in the record.
  EXPECT_EQ(comm.sent, (std::vector<std::string>{"8 11", "2 "}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"12::", "13::"}));
}

// The result tells what became of a reply: 1 when it was attached, 0 when its number line has no
// end, -1 when the number is not stored or the message is dead.
TEST_F(MailStoreTest, BodyRepliesAttachReplaceAndReportDeadMessages) {
  MessengerParseList(Wide("7\nTo: <b> \"B\"\n9\nTo: <a> \"A\"\n"));
  // Recipient "A" sorts before "B", so message 9 sits at index 0 and message 7 at index 1 for the
  // rest of the test.
  ASSERT_EQ(MessengerMessages.At(1)->number, 7);
  // The body starts after the blank line that ends the headers and stops before the line holding a
  // single dot; neither the dot nor the line end before it is stored.
  EXPECT_EQ(MessengerAttachBody(u"7\r\nSubject: s\r\n\r\nhello there\r\n.\r\n"), 1);
  const MessengerMessage& seven = *MessengerMessages.At(1);
  EXPECT_EQ(seven.bodyLoaded, 1);
  EXPECT_EQ(Narrow(*seven.body), "hello there");
  // A later reply replaces the body; one without a header end is empty.
  EXPECT_EQ(MessengerAttachBody(u"7\r\nSubject: s\r\n"), 1);
  EXPECT_EQ(Narrow(*MessengerMessages.At(1)->body), "");
  EXPECT_EQ(MessengerAttachBody(u"9 no line end"), 0);
  EXPECT_EQ(Narrow(*MessengerMessages.At(0)->body), "");
  EXPECT_TRUE(comm.sent.empty());
  EXPECT_EQ(MessengerAttachBody(u"5\r\n\r\nbody"), -1);
  EXPECT_EQ(MessengerAttachBody(u"7\r\ndead\r\nwhatever"), -1);
  // Two replies gave -1, yet a single command 9 went out between them.
  EXPECT_EQ(comm.sent, (std::vector<std::string>{"9 "}));
  EXPECT_EQ(Narrow(*MessengerMessages.At(1)->body), "");
}

// With three messages stored, -1 and 3 lie just outside either end and change nothing; index 1
// then takes out B, and C moves down into its place.
TEST_F(MailStoreTest, RemoveClosesTheGapAndIgnoresIndexesOutside) {
  MessengerParseList(Wide("1\nTo: <a> \"A\"\n2\nTo: <b> \"B\"\n3\nTo: <c> \"C\"\n"));
  MessengerRemoveMessage(-1);
  MessengerRemoveMessage(3);
  MessengerRemoveMessage(1);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1:A:", "3:C:"}));
}

TEST_F(MailStoreTest, ContactsGoMarkedFirstThenByNameAndComment) {
  MessengerParseContacts(u"<z@h> \"Zed\" (friend)\n<a@h> \"Amy\" ()\r\n<b@h> \"Bob\" (\u0003)\n"
                         u"<a2@h> \"Amy\" (another)\n<a3@h> \"Amy\" (another)\n\n.\n<late> \"Late\" ()\n");
  EXPECT_EQ(ContactNames(), (std::vector<std::string>{"Bob", "", "Amy", "Amy", "Amy", "Zed"}));
  EXPECT_EQ(MessengerContacts.At(0)->marked, 1);
  EXPECT_EQ(Narrow(MessengerContacts.At(2)->address), "a@h");    // empty comment first
  EXPECT_EQ(Narrow(MessengerContacts.At(3)->address), "a2@h");   // equal ones in arrival order
  EXPECT_EQ(Narrow(MessengerContacts.At(4)->address), "a3@h");
  EXPECT_EQ(Narrow(MessengerContactText(*MessengerContacts.At(5))), "<z@h> \"Zed\" (friend)");
  // Index 9 is outside and ignored; index 1 removes the nameless contact, which takes the count
  // from 6 to 5.
  MessengerRemoveContact(9);
  MessengerRemoveContact(1);
  EXPECT_EQ(MessengerContacts.Count(), 5);
  MessengerResetContacts();
  EXPECT_EQ(MessengerContacts.Count(), 0);
}

TEST_F(MailStoreTest, TheContactStoreHoldsOneLessThanItsSlots) {
  std::u16string list;
  // The 2001 contacts offered are more than the store accepts; the surplus is dropped and the
  // count stops at the limit.
  for (int n = 0; n < 2001; ++n) list += Wide("<" + std::to_string(n) + "> \"n\" ()\n");
  MessengerParseContacts(list);
  EXPECT_EQ(MessengerContacts.Count(), MessengerContactStore::kMaxContacts);
}

// The mail as the compose windows start it and as the server's request
// sends it.
TEST_F(MailStoreTest, MailTextNamesTheSenderByTheRecipient) {
  MessengerAccountNumber = 42;
  MessengerMailHost = u"mail.example";
  // The configuration and app globals are not covered by TearDown, so the test copies them here
  // and writes them back at its end.
  const std::string savedAccount = g_Config.acctID, savedPlayer = g_Config.playerName;
  const std::string savedShard = g_App.shardName;
  const auto savedNames = g_App.characterNames;
  const int savedSlot = g_Config.defaultChar;
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "acct");
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "Player");
  g_App.characterNames = {"Ann", ""};
  g_Config.defaultChar = 0;
  // An empty shard name makes the sender "Ann of Nowhere".
  g_App.shardName[0] = 0;
  MessengerParseContacts(u"<7@h> \"Brenna\" (my friend)\n<1@h> \"Help\" (\u0003)\n");

  // No contact has the address 5@h, so the comment in the To line falls back to "dummy".
  OutgoingMail plain = MailAddressedTo(u"5@h", u"Cat", false);
  plain.subject = u"Hi";
  plain.body = u"line one\r\nline two";
  EXPECT_EQ(Narrow(MailText(plain)),
            "To: <5@h> \"Cat\" (dummy)\r\nFrom: <42@mail.example> \"Ann of Nowhere\"\r\nSubject: Hi\r\n\r\n"
            "line one\r\nline two");
  snprintf(g_App.shardName, sizeof g_App.shardName, "Lakeshire");
  // Slot 1 holds an empty character name, so the sender's name falls back to the configured player
  // name.
  g_Config.defaultChar = 1;
  const OutgoingMail friendMail = MailAddressedTo(u"7@h", u"Brenna", false);
  EXPECT_EQ(Narrow(friendMail.toComment), "my friend");
  EXPECT_EQ(Narrow(friendMail.senderName), "Player of Lakeshire");
  // Help is a marked contact, so the mail carries the account name in place of a character and
  // shard.
  const OutgoingMail helpMail = MailAddressedTo(u"1@h", u"Help", false);
  EXPECT_EQ(Narrow(helpMail.senderName), "acct");
  // The true flag selects the account name even though Cat is not a marked contact.
  EXPECT_EQ(Narrow(MailAddressedTo(u"5@h", u"Cat", true).senderName), "acct");

  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", savedAccount.c_str());
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", savedPlayer.c_str());
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", savedShard.c_str());
  g_App.characterNames = savedNames;
  g_Config.defaultChar = savedSlot;
}

TEST_F(MailStoreTest, TheServersMailWithoutAFlagGoesOutAtOnce) {
  MessengerMailHost = u"h";
  const std::string savedShard = g_App.shardName;
  snprintf(g_App.shardName, sizeof g_App.shardName, "S");
  // The fields go in as address, name, subject and body.
  const std::u16string fields[4] = {u"help@desk", u"Help Desk", u"Stuck", u"I am stuck."};
  MessengerSendHelpMail(u"Help Email", fields);
  ASSERT_EQ(comm.sent.size(), 1u);
  // The expected name follows the running configuration: the character in the default slot if
  // there is one with a name, otherwise the player name.
  const std::string name = std::string(g_App.characterNames.size() > size_t(g_Config.defaultChar) &&
                                               !g_App.characterNames[size_t(g_Config.defaultChar)].empty()
                                           ? g_App.characterNames[size_t(g_Config.defaultChar)]
                                           : g_Config.playerName);
  // The to-address field is the From number too.
  EXPECT_EQ(comm.sent[0], "7 To: <help@desk> \"Help Desk\" (dummy)\r\nFrom: <help@desk@h> \"" + name +
                              " of S\"\r\nSubject: Stuck\r\n\r\nI am stuck.");

  // Without a from number the account's goes in. (A flag set opens the
  // compose window instead: the compose window tests hold that.)
  comm.sent.clear();
  MessengerAccountNumber = -7;
  // The last three arguments are empty, so the account number set above has to supply the From
  // address.
  GMChatSendMail(false, u"a", u"b", true, false, u"s", false, u"", u"", u"");
  ASSERT_EQ(comm.sent.size(), 1u);
  EXPECT_NE(comm.sent[0].find("From: <-7@h>"), std::string::npos) << comm.sent[0];
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", savedShard.c_str());
}

}  // namespace
