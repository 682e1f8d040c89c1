#pragma once

#include <pelmxml/component.hpp>

#include "compose/build_memory.hpp"
#include "compose/keyword_table.hpp"
#include "compose/output_store.hpp"
#include "compose/unfilled_log.hpp"
#include "parse/attribute_table.hpp"
#include "parse/input_lines.hpp"
#include "parse/node_query.hpp"
#include "parse/node_table.hpp"
#include "parse/value_index.hpp"

#include <memory>

namespace pelm {

// The member state of one object, in the order of its declaration.
struct PELMXML::State {
  explicit State(std::shared_ptr<const Clock> clock) : clock(std::move(clock)) {}

  std::shared_ptr<const Clock> clock;
  detail::InputLines input;           // InputLines and nInputCount
  detail::OutputStore output;         // HeaderLines, BodyLines, FooterLines and their counts
  detail::AttributeTable attributes;  // Attributes and nAttributeCount
  detail::NodeTable nodes;            // Nodes and nNodeCount
  detail::KeywordTable keywords;      // Keywords and nKeywordCount

  detail::UnfilledLog unfilled;  // the placeholders the last Build found no key for
  detail::BuildMemory built;     // what Build worked out about the templates, to build faster

  // What the queries worked out about the node table, to answer faster.
  detail::SuffixMatches suffixes;
  detail::ValueIndex index;
  detail::NodeTable textNodes;  // the subtree that reading an element text scans again

  detail::QueryContext Queries() { return {input, nodes, attributes, suffixes, index}; }
};

}  // namespace pelm
