#pragma once

#include <pelmxml/variant.hpp>

#include <gtest/gtest.h>

#include "support/outcome.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pelm::testing {

// A variant as a failure message shows it.
inline std::string Describe(const Variant& v) {
  if (v.IsMissing()) return "missing";
  switch (v.type()) {
    case Variant::Type::Null:
      return "null";
    case Variant::Type::Empty:
      return "empty";
    case Variant::Type::Error:
      return "an error value";
    default:
      return Quote(ToText(v)) + " (type " + std::to_string(static_cast<int>(v.type())) + ")";
  }
}

// One generated session of calls, run on a plain model and on the code under test side by side:
// the random choices, the log of the calls so far, and the first difference, reported with the
// whole session that led to it.
class DifferentialSession {
 public:
  explicit DifferentialSession(std::uint32_t seed) : random_(seed) {}
  virtual ~DifferentialSession() = default;

 protected:
  std::size_t Below(std::size_t n) { return random_() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(Below(static_cast<std::size_t>(high - low + 1)));
  }

  // Logs the call with its outcome, then compares the tables of both sides.
  void Do(const std::string& call, const std::function<Outcome()>& step) {
    if (!ok_) return;
    log_.push_back(call);
    const Outcome outcome = step();
    log_.back() += " -> " + Describe(outcome);
    CompareTables();
  }
  virtual void CompareTables() = 0;

  // A line of the log that is no call.
  void Note(std::string text) { log_.push_back(std::move(text)); }

  void Differ(const std::string& what, const std::string& expected, const std::string& got) {
    if (!ok_) return;
    ok_ = false;
    std::ostringstream out;
    out << what << " differs\n  expected " << expected << "\n  got      " << got << "\nsession:\n";
    for (const std::string& call : log_) out << "  " << call << "\n";
    ADD_FAILURE() << out.str();
  }

  std::mt19937 random_;
  bool ok_ = true;

 private:
  std::vector<std::string> log_;
};

// Runs the sessions of the seeds 1 to `seeds` in turn, each named by its seed, until three differ.
template <class Session>
void RunSessions(std::uint32_t seeds) {
  int failures = 0;
  for (std::uint32_t seed = 1; seed <= seeds && failures < 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (!Session(seed).Run()) ++failures;
  }
}

}  // namespace pelm::testing
