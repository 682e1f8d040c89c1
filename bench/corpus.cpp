/*
 * Makes each generated message once per size and layout and keeps it in several text forms for the
 * cases to share.
 */
#include "corpus.hpp"

#include <deque>

namespace pelm::bench {

PELMXML& Corpus::Loaded() {
  if (!loaded_) {
    loaded_ = std::make_unique<PELMXML>();
    for (const auto& line : lines) loaded_->AddInput(line);
  }
  return *loaded_;
}

std::vector<String> SplitLines(std::string_view utf8) {
  std::vector<String> lines;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = utf8.find('\n', begin);
    // At the last line end is npos, and substr cuts the oversized length to what remains. Text
    // ending in a newline yields a final empty line.
    lines.push_back(FromUtf8(utf8.substr(begin, end - begin)));
    if (end == std::string_view::npos) return lines;
    begin = end + 1;
  }
}

const char* LayoutName(Layout layout) { return layout == Layout::Normal ? "normal" : "joined"; }

Corpus& GetCorpus(std::size_t megabytes, Layout layout) {
  // A deque, because adding at its end leaves references handed out earlier valid.
  static std::deque<Corpus> kept;
  for (auto& corpus : kept) {
    if (corpus.megabytes == megabytes && corpus.layout == layout) return corpus;
  }
  GeneratedMessage message = GenerateMessage(megabytes * kMegabyte, layout, kSeed);
  Corpus& corpus = kept.emplace_back();
  corpus.megabytes = megabytes;
  corpus.layout = layout;
  corpus.utf16 = FromUtf8(message.utf8);
  corpus.lines = SplitLines(message.utf8);
  // Moved last, after both conversions have read it.
  corpus.utf8 = std::move(message.utf8);
  corpus.responses = message.responses;
  return corpus;
}

}  // namespace pelm::bench
