/*
 * Builds random XML messages by recursion and returns them as separate lines. Message starts the
 * list with the XML declaration and calls Element, which appends one element's lines, calls itself
 * for the children and then closes the tag. All of them append to one shared list, so the order of
 * the calls is the order of the lines. The random engine is not reset between messages, so each
 * call continues the series that the seed began.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pelm::testing {

// Random well-formed messages, as UTF-8 lines, within what the scanner reads like an XML parser:
// no ">" inside attribute values, no tab or line end inside a tag, only the four entity
// references, no "." in names. Start tags may continue on an indented next line.
class MessageGenerator {
 public:
  explicit MessageGenerator(std::uint32_t seed) : random_(seed) {}

  std::vector<std::string> Message() {
    lines_.assign(1, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    Element(0);
    return lines_;
  }

 private:
  std::size_t Below(std::size_t n) { return random_() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

  std::string Name() {
    static const char* const kNames[] = {
        "JMF", "Response", "Signal",  "DeviceInfo",      "JobPhase", "a",
        "b_2", "x-y",      "ns:Item", "Gr\u00f6\u00dfe", "\u4e2d"};
    return kNames[Below(std::size(kNames))];
  }

  std::string Value(char quote) {
    static const char* const kPieces[] = {"R12", " ", "Status", "&amp;",     "&lt;",   "&gt;",
                                          "=",   "/", "1500",   "caf\u00e9", "\u20ac", "a b"};
    std::string value;
    for (std::size_t n = Below(4); n > 0; --n) value += kPieces[Below(std::size(kPieces))];
    // Only the other kind of quote goes in raw; inside single quotes a double quote is written as
    // a reference, so a value cannot end early.
    if (OneIn(4)) value += quote == '"' ? "'" : "&quot;";
    return value;
  }

  void Element(int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string name = Name();
    std::string tag = indent + "<" + name;
    std::vector<std::string> names;
    for (std::size_t n = Below(4); n > 0; --n) {
      std::string attribute = "A" + std::to_string(Below(6));
      bool repeated = false;
      for (const std::string& used : names) repeated = repeated || used == attribute;
      // XML forbids an attribute name twice in one tag, so a repeat is dropped and the tag gets
      // fewer attributes than were drawn.
      if (repeated) continue;
      names.push_back(attribute);
      if (OneIn(5)) {
        // The break falls between attributes, never inside a name or value.
        lines_.push_back(tag);
        tag = indent + "   ";
      }
      const char quote = OneIn(3) ? '\'' : '"';
      tag += " " + attribute + (OneIn(5) ? " = " : "=") + quote + Value(quote) + quote;
    }
    // Elements at depth 4 have no children, which bounds the recursion.
    if (depth >= 4 || OneIn(3)) {
      lines_.push_back(tag + (OneIn(2) ? "/>" : " />"));
      return;
    }
    tag += ">";
    if (OneIn(3)) tag += "text &amp; more > less";
    lines_.push_back(tag);
    for (std::size_t n = Below(5); n > 0; --n) {
      if (OneIn(6)) {
        lines_.push_back(indent + "  <!-- note " + std::to_string(n) + " -->");
      } else {
        Element(depth + 1);
      }
    }
    lines_.push_back(indent + "</" + name + ">");
  }

  std::mt19937 random_;
  std::vector<std::string> lines_;
};

}  // namespace pelm::testing
