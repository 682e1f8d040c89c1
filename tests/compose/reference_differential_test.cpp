/*
 * Runs the building side of the component against a plain reference model and requires the same
 * outcome from both. Each trial makes one random sequence of calls and sends every call to four
 * subjects: the reference, the internal tables and functions, the public object, and a second
 * object called through the automation boundary. Results, errors, clock reads, unfilled
 * placeholders and stored tables are compared along the way, and the first difference ends the
 * session. All subjects must receive the same calls and clock settings, because later results
 * depend on the state that earlier ones left. Entity decoding is compared separately on random
 * texts.
 */
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "component/dispatch.hpp"
#include "compose/entities.hpp"
#include "compose/keyword_table.hpp"
#include "compose/output_store.hpp"
#include "compose/reference_model.hpp"
#include "compose/template_builder.hpp"
#include "support/differential_session.hpp"
#include "support/fixed_clock.hpp"
#include "support/outcome.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pelm {
namespace {

using testing::Attempt;
using testing::BuildReferenceModel;
using testing::Describe;
using testing::FixedClock;
using testing::Number;
using testing::Outcome;
using testing::Quote;

// The building side as the component holds it, with its tables in reach.
struct Optimised {
  detail::KeywordTable keywords;
  detail::OutputStore output;
  FixedClock clock;
  detail::UnfilledLog unfilled;
  // Kept for the whole session and passed to every Build, so repeated templates meet whatever
  // earlier calls left in it.
  detail::BuildMemory memory;
};

// Gives each entry as " line:position key", with " attribute" added where it applies, and "none"
// for an empty list, so that a difference report is never blank.
std::string Describe(const std::vector<UnfilledPlaceholder>& unfilled) {
  std::string text;
  for (const UnfilledPlaceholder& p : unfilled) {
    text += " " + std::to_string(p.templateLine) + ":" + std::to_string(p.templatePosition) + " " +
            Quote(p.key) + (p.attribute ? " attribute" : "");
  }
  return text.empty() ? "none" : text;
}

// A call through the automation boundary, its status read back as the error it stands for.
Outcome Dispatch(PELMXML& object, std::u16string_view name,
                 std::vector<detail::Argument> arguments) {
  // The name must be one that FindOperation knows, because the result is dereferenced directly.
  const detail::Operation* operation = detail::FindOperation(name);
  const detail::Outcome outcome = detail::Invoke(object, *operation, arguments);
  switch (outcome.status) {
    case kStatusOk:
      // Results are turned into text, which lets a count from here be compared with the Number()
      // text of the other subjects.
      return {std::nullopt, ToText(outcome.result)};
    case kStatusOverflow:
      return {ErrorKind::Overflow, {}};
    case kStatusBadIndex:
      return {ErrorKind::Index, {}};
    case kStatusTypeMismatch:
      return {ErrorKind::Conversion, {}};
    case kStatusInvalidArg:
      return {ErrorKind::InvalidArgument, {}};
    default:
      // An unexpected status becomes a successful outcome with this text, which then shows up as a
      // difference in the report.
      return {std::nullopt, u"another status"};
  }
}

// clang-format off
const char16_t* const kElements[] = {u"", u"Query", u"Item", u"JMF", u"Note", u"A", u"<x", u"q"};
// Besides ordinary names there are an empty one, "id" beside "ID", and names holding the
// characters of the placeholder syntax.
const char16_t* const kNames[] = {
    u"ID", u"Note", u"Name", u"TimeStamp", u"Size", u"", u"=", u"x=y", u"[x", u"id"};
// The removal marker appears in upper and lower case, and some pieces need escaping or consist of
// white space alone. Value() joins these with bars.
const char16_t* const kPieces[] = {
    u"", u"Q1", u"a<b & c", u"\"q\"", u"*REMOVE*", u"it's", u" lead", u"&amp;", u"\u00e9\u4e2d",
    u"x", u"tail ", u"  ", u"\t", u"*remove*"};
const char16_t* const kActions[] = {
    u"", u"", u"", u"TYPE", u"type", u"Type", u"BODY", u"BODY", u"BODY", u"body", u"Body",
    u"INIT", u"init", u"Init", u"\u0131n\u0131t", u"HELLO", u" BODY", u"BODY ", u"tYpE", u"bOdY",
    u"INI", u"BODYx"};
// Every row of the line syntax: tag starts with and without a space before the ">", both
// placeholder forms, unpaired brackets, text that needs escaping and text that does not.
const char16_t* const kFragments[] = {
    u"<", u">", u" ", u"  ", u"\t", u"[", u"]", u"=", u"<Query ", u"<Item ", u"<JMF ", u"<Note>",
    u"</Query>", u"<A", u"<B b>", u"<Query\t", u"[ID=]", u"[ID]", u"[Note]", u"[Name]", u"[Name=]",
    u"[TimeStamp=]", u"[Size=]", u"[=]", u"[]", u"[[ID]", u"[x=y=]", u"ID=\"[ID]\"", u"text",
    u"&", u"\"", u"/>", u"*REMOVE*", u"\u00e9", u"|", u"BODY", u"[id=]", u"][", u"[ [Note] ]",
    u"<a.b ", u"\r\n", u"[a|b]"};
// clang-format on

class Trial : public testing::DifferentialSession {
 public:
  explicit Trial(std::uint32_t seed)
      : DifferentialSession(seed),
        objectClock_(std::make_shared<FixedClock>()),
        dispatchedClock_(std::make_shared<FixedClock>()),
        reference_(referenceClock_),
        object_(objectClock_),
        dispatched_(dispatchedClock_) {
    // All four clocks must agree before the first step, since any Build may ask for a time stamp.
    SetClock();
  }

  // Runs one generated session; false after the first difference.
  bool Run() {
    // Now and then a message that passes 32767 lines, and reads about where its running totals
    // pass the limit; the lines' lookups take the cursor of their key to its limit too.
    if (OneIn(100)) {
      // The lines of the long builds look up Item.Name, so the key is given a value first.
      Set(u"Item.Name");
      for (const char16_t* action : {u"", u"BODY", u"type"}) LongBuild(action);
    }
    // A table of many keys, of every length.
    if (OneIn(20)) {
      // Adds 50 to 299 keys. Fragments(1) is often empty and the numbers stay below 1000, so some
      // keys come up twice and replace an earlier value.
      for (std::size_t n = 50 + Below(250); n > 0; --n) Set(Fragments(1) + Number(Below(1000)));
    }
    for (int step = 0; step < 50 && ok_; ++step) {
      // Of 100 draws, 30 set a keyword, 30 build, 17 read a line, 8 encode and 4 count; clearing
      // the keywords takes 5, clearing the output 3 and changing the clock 3. Clearing is rare so
      // that tables and messages can grow.
      const std::size_t pick = Below(100);
      if (pick < 30) {
        Set();
      } else if (pick < 60) {
        Build();
      } else if (pick < 72) {
        ReadLine();
      } else if (pick < 76) {
        Do("MessageLineCount", [&] { return Count(); });
      } else if (pick < 84) {
        Encode();
      } else if (pick < 89) {
        Do("ClearKeywordTable", [&] {
          return Compare(Nothing([&] { reference_.ClearKeywordTable(); }),
                         Nothing([&] { optimised_.keywords.Clear(); }),
                         Nothing([&] { object_.ClearKeywordTable(); }),
                         [&] { return Dispatch(dispatched_, u"ClearKeywordTable", {}); });
        });
      } else if (pick < 92) {
        Do("ClearOutput", [&] {
          return Compare(Nothing([&] { reference_.ClearOutput(); }),
                         Nothing([&] { optimised_.output.ClearOutput(); }),
                         Nothing([&] { object_.ClearOutput(); }),
                         [&] { return Dispatch(dispatched_, u"ClearOutput", {}); });
        });
      } else if (pick < 95) {
        SetClock();
      } else {
        ReadLine();
      }
    }
    // CompareTables reads lines back only for messages of up to 40 lines, so a longer message gets
    // its full comparison here.
    CompareLines();
    return ok_;
  }

 private:
  template <class T, std::size_t N>
  T Pick(T (&pool)[N]) {
    return pool[Below(N)];
  }

  void SetClock() {
    // Days stop at 28 so that every month and year gives a real date. The draws sit in a braced
    // list, which C++ evaluates from left to right, so a seed gives the same clock each time.
    const DateTime now{static_cast<int>(1990 + Below(60)), static_cast<int>(1 + Below(12)),
                       static_cast<int>(1 + Below(28)),    static_cast<int>(Below(24)),
                       static_cast<int>(Below(60)),        static_cast<int>(Below(60))};
    // 330 and -345 are not multiples of 60, so zones with odd minutes come up as well as whole
    // hours.
    static const std::int32_t kBiases[] = {0, -60, 60, 330, -345, -720, 840};
    const TimeZoneInfo zone{static_cast<std::int32_t>(Below(4)), Pick(kBiases), 0,
                            OneIn(2) ? -60 : 0};
    Note("clock " + std::to_string(now.year) + "-" + std::to_string(now.month) + "-" +
         std::to_string(now.day) + " " + std::to_string(now.hour) + ":" +
         std::to_string(now.minute) + ":" + std::to_string(now.second) + " zone " +
         std::to_string(zone.answer) + " " + std::to_string(zone.Bias) + " " +
         std::to_string(zone.DaylightBias));
    for (FixedClock* clock :
         {&referenceClock_, &optimised_.clock, objectClock_.get(), dispatchedClock_.get()}) {
      // The objects share ownership of their clocks, so setting the time here reaches them without
      // making them anew.
      clock->now = now;
      clock->zone = zone;
    }
  }

  String Key() {
    // JMF.TimeStamp is drawn on purpose, so that a time stamp set as a keyword meets templates
    // that ask for one.
    if (OneIn(12)) return u"JMF.TimeStamp";
    // Keys made of fragments need not have the element.name form at all.
    if (OneIn(30)) return Fragments(3);
    return String(Pick(kElements)) + u"." + Pick(kNames);
  }

  String Value() {
    if (OneIn(60)) {
      // About the encoder's limit.
      String value(32765 + Below(3), u'v');
      if (OneIn(2)) value[Below(value.size())] = u'&';
      return value;
    }
    String value = Pick(kPieces);
    // One to five values joined by bars; empty pieces leave empty values between two bars or at
    // the ends.
    for (std::size_t n = Below(4); n > 0; --n) value += String(u"|") + Pick(kPieces);
    return value;
  }

  String Fragments(std::size_t most) {
    String text;
    for (std::size_t n = Below(most + 1); n > 0; --n) text += Pick(kFragments);
    return text;
  }

  String Line() {
    // Cases 0 to 3 are section markers, near misses and blank lines. Case 4 is a far line only one
    // time in four and otherwise leaves the switch for an ordinary line, as the default does.
    switch (Below(24)) {
      case 0:
        return u"BODY";
      case 1:
        return u"  BODY  ";
      case 2:
        return OneIn(2) ? u"Body" : u" BODY\t";
      case 3:
        return OneIn(2) ? u"" : u"   ";
      case 4:
        if (OneIn(4)) {
          // Positions about the 16-bit limit.
          static const char16_t* const kFar[] = {u"<", u"[ID]", u"[", u" ", u">", u"[ID=]", u"]"};
          String line = Fragments(2);
          // Two fragments are far shorter than 32763, so the subtraction cannot wrap. The padded
          // text is 32763 to 32767 long, which starts the chosen piece at position 32764 to 32768,
          // counted from 1.
          line += String(32763 + Below(5) - line.size(), u'a') + Pick(kFar);
          if (OneIn(2)) line += Fragments(2);
          return line;
        }
        break;
      default:
        break;
    }
    String line;
    // Up to three leading spaces, which bRetainFormat either keeps or drops.
    if (OneIn(2)) line += String(Below(4), u' ');
    return line + Fragments(8);
  }

  // One Build call with its arguments. The text describes it for the session log and is made
  // together with the arguments, so a repeated call is reported in the same words.
  struct Call {
    String action;
    StringArray templ;
    Variant retain;
    std::string text;
  };
  std::vector<Call> recent_;  // the templates built last

  // Draws one call: an action, the template lines, the lower bound of their array and the retain
  // argument. No lines at all is a valid draw.
  Call NewBuild(std::size_t lines) {
    Call c;
    c.action = Pick(kActions);
    std::vector<String> body;
    for (std::size_t n = lines; n > 0; --n) body.push_back(Line());
    // Templates often repeat a line for every item.
    if (body.size() > 1 && OneIn(3)) {
      // Below(size - 1) leaves room for the following line, and the size check above keeps its
      // argument from being zero.
      const std::size_t at = Below(body.size() - 1);
      body[at + 1] = body[at];
    }
    std::string lower = "1";
    switch (Below(30)) {
      case 0:
        c.templ = StringArray();
        lower = "null";
        break;
      case 1:
        // The first line sits at index 2 here, so index 1 does not exist.
        c.templ = StringArray(2, body);
        lower = "2";
        break;
      case 2:
        // The extra line takes index 0, which leaves the drawn lines starting at index 1 as in an
        // ordinary template.
        body.insert(body.begin(), u"[never=]");
        c.templ = StringArray(0, body);
        lower = "0";
        break;
      case 3:
        // With this bound the first three lines lie at -2, -1 and 0, and index 1 holds the fourth.
        c.templ = StringArray(-2, body);
        lower = "-2";
        break;
      default:
        c.templ = StringArray::Lines(body);
        break;
    }
    // Eight of the 14 draws give an explicit value of some Variant kind; the other six leave the
    // argument out.
    switch (Below(14)) {
      case 0:
        c.retain = Variant(true);
        break;
      case 1:
        c.retain = Variant(false);
        break;
      case 2:
        c.retain = Variant::Null();
        break;
      case 3:
        c.retain = Variant();
        break;
      case 4:
        c.retain = Variant(static_cast<std::int16_t>(Below(2)));
        break;
      case 5:
        c.retain = OneIn(2) ? Variant(u"True") : Variant(u"false");
        break;
      case 6:
        // Neither of these is a Boolean, so this draw takes the calls down their error path, where
        // all subjects must fail alike and leave the same state.
        c.retain = OneIn(2) ? Variant(u"maybe") : Variant::ErrorValue(kStatusOverflow);
        break;
      case 7:
        c.retain = OneIn(2) ? Variant(DateTime{2001, 2, 3, 4, 5, 6}) : Variant(0.5);
        break;
      default:
        c.retain = Variant::Missing();
        break;
    }
    c.text =
        "Build(" + Quote(c.action) + ", lower bound " + lower + ", " + Describe(c.retain) + ")";
    for (const String& line : body) c.text += "\n      " + Quote(line);
    return c;
  }

  // A client sends the same kinds of message again and again: one of the last templates once
  // more, now and then with one line changed, after the tables changed in between.
  void Build() {
    // One build in three is new and joins the list of at most six. back() is taken after the
    // erase, because erasing the front element moves the others.
    if (recent_.empty() || OneIn(3)) {
      recent_.push_back(NewBuild(Below(8)));
      if (recent_.size() > 6) recent_.erase(recent_.begin());
      RunBuild(recent_.back());
      return;
    }
    // This is a copy, so a changed line affects this call alone and the remembered template stays
    // as it was.
    Call c = recent_[Below(recent_.size())];
    // Lines are read from index 1 to the upper bound, so an array that is null, empty or starts at
    // 2 is left out. Lines below index 1 are dropped, and the new array starts at 1.
    if (!c.templ.IsNull() && c.templ.LowerBound() <= 1 && c.templ.UpperBound() >= 1 && OneIn(3)) {
      std::vector<String> lines;
      for (std::int32_t i = 1; i <= c.templ.UpperBound(); ++i) lines.push_back(c.templ.At(i));
      lines[Below(lines.size())] = Line();
      c.templ = StringArray::Lines(lines);
      c.text += "\n      with a line changed, lower bound 1:";
      for (const String& line : lines) c.text += "\n      " + Quote(line);
    }
    RunBuild(c);
  }

  // Enough lines for the message to pass 32767 lines in two or three calls.
  void LongBuild(const char16_t* action) {
    Call c;
    c.action = action;
    // 12000 to 17999 lines a call: two calls of 17000 already pass 32767, and three calls of the
    // smallest size give 36000.
    std::vector<String> body(12000 + Below(6000), u"  <Item [Name=]/>");
    if (OneIn(2)) body[Below(body.size())] = u"BODY";
    c.templ = StringArray::Lines(body);
    c.text = "Build(" + Quote(c.action) + ", " + std::to_string(body.size()) + " lines " +
             Quote(body.front()) + " or BODY)";
    // The call is not added to recent_, so a build of this size is not repeated by the ordinary
    // steps.
    RunBuild(c);
  }

  void RunBuild(const Call& c) {
    Do(c.text, [&] {
      const Outcome outcome = Compare(
          Nothing([&] { reference_.Build(c.action, c.templ, c.retain); }), Nothing([&] {
            detail::Build(c.action, c.templ, c.retain, optimised_.keywords, optimised_.output,
                          optimised_.clock, optimised_.unfilled, optimised_.memory);
          }),
          Nothing([&] { object_.Build(c.action, c.templ, c.retain); }), [&] {
            // The boundary takes its arguments as a list, so unlike the typed calls it can tell a
            // missing marker from a shorter list. Both ways are tried for the same Build.
            std::vector<detail::Argument> arguments{Variant(c.action), c.templ};
            // A left-out optional argument arrives as the missing marker or not at all.
            if (!c.retain.IsMissing() || OneIn(2)) arguments.emplace_back(c.retain);
            return Dispatch(dispatched_, u"Build", std::move(arguments));
          });
      // The counts add up over the session, so one extra or one saved clock read shows at the
      // build where it happened, even if the text came out the same.
      if (optimised_.clock.reads != referenceClock_.reads ||
          objectClock_->reads != referenceClock_.reads ||
          dispatchedClock_->reads != referenceClock_.reads) {
        Differ("clock reads", std::to_string(referenceClock_.reads),
               std::to_string(optimised_.clock.reads) + ", " + std::to_string(objectClock_->reads) +
                   " and " + std::to_string(dispatchedClock_->reads));
      }
      // Compared after failed builds too, so the list has to match whatever an error left in it.
      const auto& unfilled = reference_.Unfilled();
      if (optimised_.unfilled.Placeholders() != unfilled ||
          object_.UnfilledPlaceholders() != unfilled ||
          dispatched_.UnfilledPlaceholders() != unfilled) {
        Differ("unfilled placeholders", Describe(unfilled),
               Describe(optimised_.unfilled.Placeholders()) + ", " +
                   Describe(object_.UnfilledPlaceholders()) + " and " +
                   Describe(dispatched_.UnfilledPlaceholders()));
      }
      return outcome;
    });
  }

  void Set() { Set(Key()); }
  void Set(const String& key) {
    // The value is drawn once, outside the call, so that the log and all four subjects see the
    // same text.
    const String value = Value();
    Do("SetKeywordValue(" + Quote(key) + ", " + Quote(value) + ")", [&] {
      return Compare(
          Nothing([&] { reference_.SetKeywordValue(key, value); }),
          Nothing([&] { optimised_.keywords.SetKeywordValue(key, value); }),
          Nothing([&] { object_.SetKeywordValue(key, value); }), [&] {
            return Dispatch(dispatched_, u"SetKeywordValue", {Variant(key), Variant(value)});
          });
    });
  }

  void Encode() {
    // One time in ten the text is 32765 to 32768 ampersands, each of which grows to five
    // characters when encoded.
    const String text = OneIn(10) ? String(32765 + Below(4), u'&') : Value() + Fragments(4);
    Do("EncodeEntities(" + Quote(text) + ")", [&] {
      // Encoding needs no tables, so the two functions are compared directly, without the objects.
      const Outcome expected = Attempt([&] { return BuildReferenceModel::EncodeEntities(text); });
      const Outcome got = Attempt([&] { return detail::EncodeEntities(text); });
      if (!(got == expected)) Differ("encoding", Describe(expected), Describe(got));
      return expected;
    });
  }

  void ReadLine() {
    static const std::int16_t kFar[] = {-32768, -1, 0, 32767, 32766};
    const std::int32_t total =
        reference_.SectionCount(0) + reference_.SectionCount(1) + reference_.SectionCount(2);
    std::int16_t n;
    if (OneIn(4)) {
      n = Pick(kFar);
    } else if (total > 32767 && OneIn(2)) {
      // Next to where the running totals pass the limit.
      const std::int32_t edges[] = {reference_.SectionCount(0),
                                    reference_.SectionCount(0) + reference_.SectionCount(1)};
      // Takes the last line of a section, the one before it or the one after it. With 100 header
      // lines that is 99, 100 or 101, where the running total gains the next section.
      const std::int32_t edge = Pick(edges) + static_cast<std::int32_t>(Below(3)) - 1;
      // Without the clamp a sum above 32767 would change its value in the cast, and an empty
      // header would give 0 or -1.
      n = static_cast<std::int16_t>(std::clamp(edge, 1, 32767));
    } else {
      // Runs from 1 to two past the end: a message of 5 lines gives 1 to 7. The cap at 32000 keeps
      // the result within 16 bits.
      n = static_cast<std::int16_t>(1 +
                                    Below(static_cast<std::size_t>(std::min(total, 32000)) + 2));
    }
    Do("MessageLine(" + std::to_string(n) + ")", [&] {
      return Compare([&] { return reference_.MessageLine(n); },
                     [&] { return optimised_.output.MessageLine(n); },
                     [&] { return object_.MessageLine(n); },
                     [&] { return Dispatch(dispatched_, u"MessageLine", {Variant(n)}); });
    });
  }

  Outcome Count() {
    return Compare([&] { return Number(reference_.MessageLineCount()); },
                   [&] { return Number(optimised_.output.MessageLineCount()); },
                   [&] { return Number(object_.MessageLineCount()); },
                   [&] { return Dispatch(dispatched_, u"MessageLineCount", {}); });
  }

  // Gives a call without a result an empty one, so that it can be compared like the rest; only an
  // error then makes a difference.
  static std::function<String()> Nothing(std::function<void()> call) {
    return [call] {
      call();
      return String();
    };
  }

  // The four outcomes must agree; the first is the result.
  Outcome Compare(const std::function<String()>& reference,
                  const std::function<String()>& optimised, const std::function<String()>& object,
                  const std::function<Outcome()>& dispatched) {
    // All four calls run before anything is compared, so a difference in one does not keep the
    // others from taking the step.
    const Outcome expected = Attempt(reference);
    const Outcome got = Attempt(optimised);
    const Outcome facade = Attempt(object);
    // This one is not wrapped in Attempt, because Dispatch already turns the status into an
    // outcome.
    const Outcome boundary = dispatched();
    if (!(got == expected)) Differ("result", Describe(expected), Describe(got));
    if (!(facade == expected))
      Differ("result of the component", Describe(expected), Describe(facade));
    if (!(boundary == expected))
      Differ("result through the automation boundary", Describe(expected), Describe(boundary));
    return expected;
  }

  void CompareTables() override {
    if (!ok_) return;
    // The reference keeps an unused element at index 0, so its list is one longer than its count
    // and entries are compared from 1.
    const auto& keywords = reference_.Keywords();
    if (optimised_.keywords.Count() != reference_.KeywordCount() ||
        keywords.size() != static_cast<std::size_t>(reference_.KeywordCount()) + 1) {
      return Differ("keyword count", std::to_string(reference_.KeywordCount()),
                    std::to_string(optimised_.keywords.Count()));
    }
    for (std::int16_t i = 1; i <= reference_.KeywordCount(); ++i) {
      const auto& want = keywords[static_cast<std::size_t>(i)];
      const auto& got = optimised_.keywords.Entry(i);
      // The cursor is compared as well as the text: a wrong one would show only later, when a
      // build takes the next value.
      if (got.key != want.key || got.values != want.values || got.nextValue != want.nextValue) {
        return Differ(
            "keyword " + std::to_string(i),
            Quote(want.key) + " " + Quote(want.values) + " next " + std::to_string(want.nextValue),
            Quote(got.key) + " " + Quote(got.values) + " next " + std::to_string(got.nextValue));
      }
    }
    // The order must match the section numbers 0, 1 and 2 of the reference.
    static constexpr detail::Section kSections[] = {detail::Section::Header, detail::Section::Body,
                                                    detail::Section::Footer};
    for (int s = 0; s < 3; ++s) {
      if (optimised_.output.Count(kSections[s]) != reference_.SectionCount(s) ||
          reference_.Section(s).size() !=
              static_cast<std::size_t>(reference_.SectionCount(s)) + 1) {
        return Differ("count of section " + std::to_string(s),
                      std::to_string(reference_.SectionCount(s)),
                      std::to_string(optimised_.output.Count(kSections[s])));
      }
    }
    // Reading every line through four subjects is slow for long messages, so it is done here only
    // for short ones.
    if (reference_.SectionCount(0) + reference_.SectionCount(1) + reference_.SectionCount(2) <= 40)
      CompareLines();
  }

  // Every line of the message as both sides read it back.
  void CompareLines() {
    if (!ok_) return;
    const Outcome count = Count();
    // When the total is too large the count fails and gives no number to loop to; Count() has
    // already checked that all subjects fail alike.
    if (count.error) return;
    const int total = std::stoi(ToUtf8(count.result));
    // Goes one past the end to compare the empty answer there too.
    for (int n = 1; n <= total + 1 && ok_; ++n) {
      // With 32767 lines the last n is 32768, which wraps to -32768. All subjects still get the
      // same number, so the comparison holds.
      const auto line = static_cast<std::int16_t>(n);
      const Outcome expected = Attempt([&] { return reference_.MessageLine(line); });
      const Outcome got = Attempt([&] { return optimised_.output.MessageLine(line); });
      const Outcome facade = Attempt([&] { return object_.MessageLine(line); });
      const Outcome boundary = Dispatch(dispatched_, u"MessageLine", {Variant(line)});
      if (!(got == expected) || !(facade == expected) || !(boundary == expected))
        Differ("message line " + std::to_string(n), Describe(expected),
               Describe(got) + ", " + Describe(facade) + " and " + Describe(boundary));
    }
  }

  // The clocks are declared before the subjects that take them, because members are initialised in
  // the order of declaration.
  FixedClock referenceClock_;
  std::shared_ptr<FixedClock> objectClock_;
  std::shared_ptr<FixedClock> dispatchedClock_;
  BuildReferenceModel reference_;
  Optimised optimised_;
  PELMXML object_;
  PELMXML dispatched_;  // called through the automation boundary
};

// clang-format off
const char16_t* const kDecodeFragments[] = {
    u"&", u";", u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;", u"&#65;", u"&AMP;", u"&amp",
    u"a", u" ", u"x;", u"&;", u"&&amp;", u"&amp;lt;", u"\u00e9", u"&#", u"&#x", u"0", u"9", u"A",
    u"f", u"F", u"G", u"D800", u"10FFFF", u"110000", u"1114111", u"&#x1F600;", u"&#0;", u"&#X41;"};
// clang-format on

TEST(BuildReferenceDifferential, DecodingAgreesWithThePlainPass) {
  // The seed is fixed and the sequence of mt19937 is set by the standard, so each run decodes the
  // same texts.
  std::mt19937 random(7);
  const auto below = [&](std::size_t n) { return random() % n; };
  for (int trial = 0; trial < 5000; ++trial) {
    String text;
    // Now and then with its references about the 16-bit limit.
    if (below(20) == 0) text.assign(32760 + below(8), u'a');
    for (std::size_t n = below(10); n > 0; --n)
      text += kDecodeFragments[below(std::size(kDecodeFragments))];
    // A long tail puts plain text well past the limit, with the references before it.
    if (below(40) == 0) text += String(40000, u'b');
    const Outcome expected = Attempt([&] { return BuildReferenceModel::DecodeEntities(text); });
    const Outcome got = Attempt([&] { return detail::DecodeEntities(text); });
    if (!(got == expected)) {
      ADD_FAILURE() << "DecodeEntities(" << Quote(text) << ")\n  expected " << Describe(expected)
                    << "\n  got      " << Describe(got);
      // Stops at the first difference, so the report shows one text and not thousands.
      break;
    }
  }
}

TEST(BuildReferenceDifferential, GeneratedSessionsAgreeWithThePlainAlgorithms) {
  testing::RunSessions<Trial>(800);
}

}  // namespace
}  // namespace pelm
