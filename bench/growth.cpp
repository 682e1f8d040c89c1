// The cost of hostile shapes of input as the input grows: each shape runs at a small size and at
// 16 times that size, and the larger must take at most 20 times as long: cost that grows faster
// than the input shows as a ratio far above that (256 for a quadratic one). The ratio comes
// from one run, so that the machine's speed cancels out. Prints a table; exits with 1 when a
// ratio is above the limit.
#include <pelmxml/pelmxml.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using pelm::PELMXML;
using pelm::String;
using Clock = std::chrono::steady_clock;

constexpr int kGrowth = 16;
constexpr double kLimit = 20.0;

String Decimal(int n) {
  const std::string digits = std::to_string(n);
  return String(digits.begin(), digits.end());
}

class FixedClock : public pelm::Clock {
 public:
  pelm::DateTime LocalNow() const override { return {2026, 12, 22, 10, 0, 0}; }
  pelm::TimeZoneInfo TimeZone() const override { return {0, 0, 0, 0}; }
};

// A shape: for a size n, the work to time, made ready beforehand.
struct Shape {
  const char* name;
  int smallSize;
  std::function<std::function<void()>(int n)> prepare;
};

// Reading: the lines are added and parsed in each round, and `queries` asked afterwards.
std::function<void()> Reading(std::vector<String> lines,
                              std::function<void(PELMXML&)> queries = {}) {
  return [lines = std::move(lines), queries = std::move(queries)] {
    PELMXML xml;
    for (const String& line : lines) xml.AddInput(line);
    xml.Parse();
    if (queries) queries(xml);
  };
}

std::vector<String> Wrapped(std::vector<String> inner) {
  inner.insert(inner.begin(), u"<Root>");
  inner.push_back(u"</Root>");
  return inner;
}

const std::vector<Shape> kShapes = {
    {"dotted names", 2000,
     [](int n) {
       std::vector<String> lines;
       for (int i = 0; i < n; ++i) lines.push_back(u"<a.b.c.d.e ID=\"" + Decimal(i) + u"\"/>");
       return Reading(Wrapped(std::move(lines)), [n](PELMXML& xml) {
         // Each sibling has the path of the first.
         if (xml.GetNodePointer(0, 0, 1, u"Root.a.b.c.d.e", u"ID", Decimal(n - 1)) != n + 1) {
           std::abort();
         }
       });
     }},
    {"deep nesting", 2000,
     [](int n) {
       std::vector<String> lines;
       for (int i = 0; i < n; ++i) lines.push_back(u"<e ID=\"" + Decimal(i) + u"\">");
       for (int i = 0; i < n; ++i) lines.push_back(u"</e>");
       return Reading(std::move(lines), [n](PELMXML& xml) {
         // The deepest element, read on its own.
         if (xml.NodeValue(n, n, 1, u"*e", u"ID") != Decimal(n - 1)) std::abort();
       });
     }},
    {"long line", 2000,
     [](int n) {
       String line = u"<Root>";
       for (int i = 0; i < n; ++i) line += u"<Item ID=\"k" + Decimal(i) + u"\" Name=\"n\"/>";
       line += u"</Root>";
       return Reading({line}, [n](PELMXML& xml) {
         if (xml.GetNodePointer(0, 0, 1, u"Root.Item", u"ID", u"k" + Decimal(n - 1)) != n + 1) {
           std::abort();
         }
       });
     }},
    {"many attributes", 2000,
     [](int n) {
       String tag = u"<Item";
       for (int i = 0; i < n; ++i) tag += u" a" + Decimal(i) + u"=\"v" + Decimal(i) + u"\"";
       tag += u"/>";
       return Reading(Wrapped({tag}), [n](PELMXML& xml) {
         if (xml.NodeValue(0, 0, 1, u"Root.Item", u"a" + Decimal(n - 1)) != u"v" + Decimal(n - 1))
           std::abort();
         if (xml.AttributeNames(0, 0, 1, u"Root.Item", u"").empty()) std::abort();
       });
     }},
    {"many repeated searches", 4000,
     [](int n) {
       // n searches in a parsed message of 4000 items, four a line: what one search costs must
       // not grow with the searches before it.
       constexpr int kItems = 4000;
       // One message for every size, so that all of them search the same memory.
       static const std::shared_ptr<PELMXML> xml = [] {
         auto parsed = std::make_shared<PELMXML>();
         std::vector<String> lines;
         for (int i = 0; i < kItems; i += 4) {
           String line;
           for (int j = i; j < i + 4; ++j) line += u"<Item ID=\"k" + Decimal(j) + u"\"/>";
           lines.push_back(line);
         }
         for (const String& line : Wrapped(std::move(lines))) parsed->AddInput(line);
         parsed->Parse();
         return parsed;
       }();
       std::vector<String> wanted;
       for (int i = 0; i < kItems; ++i) wanted.push_back(u"k" + Decimal(i));
       return std::function<void()>([n, wanted] {
         const String patterns[] = {u"Root.Item", u"*Item", u"*tem"};
         for (int i = 0; i < n; ++i) {
           const int item = static_cast<int>((std::int64_t{i} * 7919) % kItems);
           if (xml->GetNodePointer(0, 0, 1, patterns[i % 3], u"ID",
                                   wanted[static_cast<std::size_t>(item)]) != item + 2) {
             std::abort();
           }
         }
       });
     }},
    {"long template lines", 2000,
     [](int n) {
       // n placeholders over lines of at most 32766 characters, each with its own key.
       auto xml = std::make_shared<PELMXML>(std::make_shared<FixedClock>());
       std::vector<String> templ;
       String line = u"<Item ";
       for (int i = 0; i < n; ++i) {
         const String name = u"k" + Decimal(i);
         xml->SetKeywordValue(u"Item." + name, u"v");
         if (line.size() > 32000) {
           templ.push_back(line + u">");
           line = u"<Item ";
         }
         line += u"[" + name + u"=] ";
       }
       templ.push_back(line + u">");
       const pelm::StringArray lines = pelm::StringArray::Lines(std::move(templ));
       return std::function<void()>([xml, lines] { xml->Build(u"", lines); });
     }},
    {"many values of one key", 2000,
     [](int n) {
       String values;
       for (int i = 0; i < n; ++i) values += (i > 0 ? u"|" : u"") + Decimal(i);
       const pelm::StringArray lines =
           pelm::StringArray::Lines(std::vector<String>(static_cast<std::size_t>(n), u"[v]"));
       auto xml = std::make_shared<PELMXML>(std::make_shared<FixedClock>());
       return std::function<void()>([xml, values, lines] {
         xml->SetKeywordValue(u".v", values);
         xml->Build(u"", lines);
       });
     }},
};

struct Times {
  double small, large;  // seconds
};

// The best round of each size, in seconds: the least disturbed by the rest of the machine. The
// rounds of the two sizes alternate, so that a busy spell falls on both. The small size is
// timed as 16 inputs of it in a round, divided by 16.
Times Measure(const Shape& shape) {
  std::vector<std::function<void()>> smalls;
  for (int i = 0; i < kGrowth; ++i) smalls.push_back(shape.prepare(shape.smallSize));
  const std::function<void()> large = shape.prepare(shape.smallSize * kGrowth);
  const auto seconds = [](const auto& work) {
    const Clock::time_point begin = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - begin).count();
  };
  Times best{1e300, 1e300};
  const Clock::time_point start = Clock::now();
  for (int round = 0; round < 5 || Clock::now() - start < std::chrono::milliseconds(500); ++round) {
    best.small = std::min(best.small, seconds([&] {
                                        for (const auto& work : smalls) work();
                                      }) / kGrowth);
    best.large = std::min(best.large, seconds(large));
    if (round >= 2 && Clock::now() - start > std::chrono::seconds(30)) break;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed stays with the process, so that the large size does not pay for fresh pages
  // from the system in every round where the small one reuses its own.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  // Names given on the command line choose shapes; none: all of them.
  const auto chosen = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
  };
  int failed = 0;
  std::printf("| Shape | Size | Time | Size x%d | Time | Ratio |\n", kGrowth);
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Shape& shape : kShapes) {
    if (!chosen(shape.name)) continue;
    // A ratio above the limit is measured again, twice at most, and the lowest counts: a busy
    // spell on the machine can lift one measurement, a cost that grows faster than the input
    // lifts every one of them.
    Times times = Measure(shape);
    for (int again = 0; again < 2 && times.large / times.small > kLimit; ++again) {
      const Times retry = Measure(shape);
      if (retry.large / retry.small < times.large / times.small) times = retry;
    }
    const auto [small, large] = times;
    const double ratio = large / small;
    const bool ok = ratio <= kLimit;
    if (!ok) failed = 1;
    std::printf("| %s | %d | %.3f ms | %d | %.3f ms | %.1fx%s |\n", shape.name, shape.smallSize,
                small * 1e3, shape.smallSize * kGrowth, large * 1e3, ratio,
                ok ? "" : " (above 20x)");
    std::fflush(stdout);
  }
  return failed;
}
