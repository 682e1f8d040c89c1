#pragma once

#include "parse/random_lines.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace pelm::testing {

// Random well-formed messages, as UTF-8 lines, full of what the tag scanner must read as XML
// does: comments, CDATA sections, instructions and a document type declaration whose text holds
// "<", ">" and their terminators split by line ends, quoted values holding ">" and "/>", names
// with dots, and tabs, CR, LF and line ends after names and between attributes.
class MarkupGenerator : RandomLines {
 public:
  explicit MarkupGenerator(std::uint32_t seed) : RandomLines(seed) {}

  // `filler` lines of text stand before the root's last child, so that it lies beyond them.
  std::vector<std::string> Message(std::size_t filler = 0) {
    lines_.clear();
    line_ = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    if (OneIn(2)) Doctype();
    if (OneIn(3)) line_ += "<?pi a > b?>";
    Flush();
    const std::string root = OneIn(2) ? "Root" : "jmf.Message";
    line_ += "<" + root + ">";
    for (std::size_t n = 1 + Below(5); n > 0; --n) {
      if (n == 1 && filler > 0) {
        Flush();
        lines_.insert(lines_.end(), filler, "filler text");
      }
      Child(1);
    }
    line_ += "</" + root + ">";
    Flush();
    return lines_;
  }

 private:
  void Doctype() {
    line_ += "<!DOCTYPE Root [";
    if (OneIn(2)) Flush();
    line_ += R"( <!ENTITY e "a>b]">)";
    line_ += " <!-- it's > ]> -";
    Split();
    line_ += "-> -->";
    line_ += " <?pi it's ]> ?";
    Split();
    line_ += "> ?>";
    if (OneIn(2)) Flush();
    line_ += R"( <!ATTLIST unused v CDATA '>'>)";
    line_ += " ]>";
  }

  // A line end inside a terminator, which ends nothing; it may follow a CR.
  void Split() {
    if (OneIn(3)) line_ += "\r";
    Flush();
  }

  // White space: a space, a tab, CR LF, a lone CR, LF, or a line end.
  void White() {
    switch (Below(6)) {
      case 0:
        line_ += "\t";
        break;
      case 1:
        line_ += "\r\n";
        break;
      case 2:
        line_ += "\n";
        break;
      case 3:
        Flush();
        break;
      case 4:
        line_ += "\r";
        break;
      default:
        line_ += " ";
        break;
    }
  }

  std::string Value() {
    static const char* const kPieces[] = {"v", "R12", " ", ">", "/>", "a>b", "=", "-->", "]]>"};
    std::string value;
    for (std::size_t n = Below(4); n > 0; --n) value += kPieces[Below(std::size(kPieces))];
    return value;
  }

  void Child(int depth) {
    switch (Below(8)) {
      case 0:
        line_ += R"(<!-- <b x="1"> a > b </b>)";
        if (OneIn(2)) Flush();
        if (OneIn(2)) {
          line_ += " -";
          Split();
          line_ += "-> <c/>";
        }
        line_ += " -->";
        break;
      case 1:
        line_ += "<![CDATA[<x y='>'> ]] >";
        if (OneIn(2)) Flush();
        if (OneIn(2)) {
          const bool one = OneIn(2);
          line_ += one ? "]" : "]]";
          Split();
          line_ += one ? "]> <d>" : "> <d>";
        }
        line_ += "]]>";
        break;
      case 2:
        line_ += "<?do x > y";
        if (OneIn(2)) Flush();
        if (OneIn(2)) {
          line_ += "?";
          Split();
          line_ += "> <e/>";
        }
        line_ += "?>";
        break;
      case 3:
        line_ += "t > u";
        break;
      default:
        Element(depth);
        break;
    }
    if (OneIn(2)) Flush();
  }

  void Element(int depth) {
    static const char* const kNames[] = {"a", "b.c", "x.y.z", "a.b.c.d.e", "Item", "ns:x.y"};
    const std::string name = kNames[Below(std::size(kNames))];
    line_ += "<" + name;
    for (std::size_t n = Below(3), k = 1; n > 0; --n, ++k) {
      White();
      const char quote = OneIn(3) ? '\'' : '"';
      line_ += "A" + std::to_string(k);
      if (OneIn(4)) White();
      line_ += "=";
      if (OneIn(4)) White();
      line_ += quote + Value() + quote;
    }
    if (OneIn(3)) White();
    if (depth >= 4 || OneIn(3)) {
      line_ += "/>";
      return;
    }
    line_ += ">";
    for (std::size_t n = Below(4); n > 0; --n) Child(depth + 1);
    line_ += "</" + name;
    if (OneIn(4)) White();
    line_ += ">";
  }
};

}  // namespace pelm::testing
