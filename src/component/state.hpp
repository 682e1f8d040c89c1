#pragma once

#include <pelmxml/component.hpp>

#include "compose/build_memory.hpp"
#include "compose/keyword_table.hpp"
#include "compose/output_store.hpp"
#include "compose/unfilled_log.hpp"
#include "parse/received_message.hpp"

#include <memory>

namespace pelm {

// The member state of one object, in the order of its declaration.
struct PELMXML::State {
  explicit State(std::shared_ptr<const Clock> clock) : clock(std::move(clock)) {}

  std::shared_ptr<const Clock> clock;
  detail::ReceivedMessage received;  // InputLines, Attributes, Nodes and their counts
  detail::OutputStore output;        // HeaderLines, BodyLines, FooterLines and their counts
  detail::KeywordTable keywords;     // Keywords and nKeywordCount

  detail::UnfilledLog unfilled;  // the placeholders the last Build found no key for
  detail::BuildMemory built;     // what Build worked out about the templates, to build faster
};

}  // namespace pelm
