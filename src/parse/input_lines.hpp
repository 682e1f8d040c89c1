#pragma once

#include <pelmxml/text.hpp>

#include "genlib/checked.hpp"
#include "parse/block_array.hpp"
#include "parse/input_encoding.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::detail {

// One stored line. A line whose characters all fit 8 bits is kept with one byte per character,
// which halves the store for the usual messages and lets the scanners search bytes. The
// kReadAhead bytes after a line's text can always be read, so that the scanners look at whole
// blocks near its end; they belong to no character of the line.
struct LineText {
  static constexpr std::size_t kReadAhead = 32;

  const void* data = nullptr;
  std::size_t size = 0;
  bool wide = false;

  const unsigned char* Narrow() const noexcept { return static_cast<const unsigned char*>(data); }
  const char16_t* Wide() const noexcept { return static_cast<const char16_t*>(data); }
  char16_t operator[](std::size_t i) const noexcept { return wide ? Wide()[i] : Narrow()[i]; }
  String ToString() const;
};

// The input line store: lines 1 to Count(), slot 0 implied and empty. The text lives in a
// few large blocks instead of one heap string per line.
class InputLines {
 public:
  void AddInput(std::u16string_view cData);
  void ClearInput() noexcept;

  // Adds the lines of a whole received message, as AddInput of each line would: a line ends at
  // LF or CR LF (a CR LF right after a CR keeps its CR in the line), a final line end adds no
  // empty line, and a leading byte order mark is dropped. The first bytes added after ClearInput
  // fix the encoding of the message (DetectEncoding); the bytes of the calls after them are read
  // in it. A malformed byte is a conversion error naming its byte offset and the input line and
  // position it would have had, its detail "malformed " and the encoding's name. A failure leaves
  // the store as it was.
  void AddInputBytes(std::string_view bytes);
  // The same for the bytes of a file, read a piece at a time. A file that cannot be opened or
  // read is an invalid-argument error that says which.
  void AddInputFile(const std::string& path);
  // The same for the bytes of an open stream, from where it stands to its end; a stream that
  // cannot be read is an invalid-argument error.
  void AddInputStream(std::FILE* stream);

  // What the store holds, to go back to when adding lines fails part way.
  struct Mark {
    std::size_t lines;
    std::size_t blocks;
    char16_t* next;
    std::size_t room;
    std::size_t stored;
    bool hasSlots;
    std::optional<Encoding> encoding;
    std::size_t sizeBound;
  };
  Mark Save() const noexcept {
    return {lines_.size(), blocks_.size(), next_, room_, stored_, hasSlots_, encoding_, sizeBound_};
  }
  void Restore(const Mark& mark) noexcept;

  // Adds the lines of `text` that an LF ends, and with `last` the rest as the final line too;
  // returns how many bytes that took. `offset` is where text begins in the whole message, for
  // errors. No byte order mark is looked for. On failure the lines added so far stay: Restore
  // undoes them.
  std::size_t AddLines(std::string_view text, std::int64_t offset, bool last);

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(lines_.size()); }
  bool HasSlots() const noexcept { return hasSlots_; }
  // At least the characters of all lines, with one for the end of each: a range of lines is
  // never longer, so that its length needs no count where this is small.
  std::size_t SizeBound() const noexcept { return sizeBound_; }
  // Changes with every AddInput and ClearInput.
  std::uint64_t Generation() const noexcept { return generation_; }
  // Line j, with slot 0 as the empty line; an index error outside the slots.
  LineText Line(std::int32_t j) const {
    if (!hasSlots_ || j < 0 || j > Count()) ThrowIndex("input line outside the store");
    if (j == 0) return {};
    return Text(lines_[static_cast<std::size_t>(j) - 1]);
  }

  // Calls visit(line, j) for the lines 1 to Count() in order.
  template <class F>
  void ForEachLine(F&& visit) const {
    lines_.ForEachRun(0, lines_.size(),
                      [&](const StoredLine* run, std::size_t first, std::size_t n) {
                        for (std::size_t k = 0; k < n; ++k)
                          visit(Text(run[k]), static_cast<std::int32_t>(first + k + 1));
                      });
  }

 private:
  // Room for `bytes` bytes and the read-ahead after them; what lies past the read-ahead belongs
  // to the next line, which writes over it.
  void* Allocate(std::size_t bytes) {
    const std::size_t units = (bytes + 1) / 2;
    if (room_ < units + kReadAheadUnits) [[unlikely]]
      AddBlock(units);
    void* storage = next_;
    next_ += units;
    room_ -= units;
    return storage;
  }
  void GiveBack(std::size_t bytes) noexcept {
    const std::size_t units = (bytes + 1) / 2;
    next_ -= units;
    room_ += units;
  }
  void AddBlock(std::size_t units);
  void AddBlockOf(std::size_t capacity);
  // The first block, for a message of `bytes` bytes of UTF-8 added whole.
  void AddFirstBlock(std::size_t bytes);
  static constexpr std::size_t FirstBlockUnits(std::size_t bytes) noexcept {
    return bytes / 2 + bytes / 8 + 4 * kReadAheadUnits;
  }
  // Frees the text blocks, which hold no line.
  void ReleaseBlocks() noexcept;
  // Stores a line of the counted lines, without counting it.
  void Store(std::u16string_view cData);
  // The encoding of bytes added to the message, fixed by them when they are its first, and the
  // length of the byte order mark they begin with. Inline, as DetectEncoding's usual case.
  MessageStart BeginBytes(std::string_view bytes) {
    if (encoding_) return {*encoding_, ByteOrderMark(*encoding_, bytes)};
    if (bytes.empty()) return {Encoding::Utf8, 0};
    const MessageStart start = DetectEncoding(bytes, Count() + 1);
    encoding_ = start.encoding;
    return start;
  }
  // Adds text read in `encoding`, which is not UTF-8, and returns how many bytes that took:
  // AddLines of it as UTF-8, with `decoded` holding what of it the lines added so far did not
  // take. `offset` is where text begins in the whole message, for errors.
  std::size_t AddDecoded(std::string_view text, Encoding encoding, std::int64_t offset, bool last,
                         std::string& decoded);
  // Stores line `number`, UTF-8 that is not all ASCII beginning at `offset` of the message.
  [[gnu::noinline]] void StoreDecoded(const unsigned char* line, std::size_t length,
                                      std::int32_t number, std::int64_t offset);

  // A line as stored: its text and its length, the top bit telling 16-bit text.
  struct StoredLine {
    const void* data;
    std::uint64_t sizeAndWidth;
  };
  static constexpr std::uint64_t kWideBit = std::uint64_t{1} << 63;

  static LineText Text(const StoredLine& line) noexcept {
    return {line.data, static_cast<std::size_t>(line.sizeAndWidth & ~kWideBit),
            (line.sizeAndWidth & kWideBit) != 0};
  }

  bool hasSlots_ = false;
  std::optional<Encoding> encoding_;  // of the message, once bytes of it came
  std::uint64_t generation_ = 0;
  std::size_t sizeBound_ = 0;
  BlockArray<StoredLine> lines_;  // line j is lines_[j - 1]
  static constexpr std::size_t kReadAheadUnits = LineText::kReadAhead / 2;

  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  char16_t* next_ = nullptr;  // the free room of the last block
  std::size_t room_ = 0;      // in 16-bit units
  std::size_t stored_ = 0;    // units in all blocks
};

}  // namespace pelm::detail
