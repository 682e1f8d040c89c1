#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include "compose/build_memory.hpp"
#include "compose/keyword_table.hpp"
#include "compose/output_store.hpp"
#include "compose/unfilled_log.hpp"

#include <string_view>

namespace pelm::detail {

// Where every expanding call stores its time stamp before it reads a template line.
inline constexpr std::u16string_view kTimeStampKey = u"JMF.TimeStamp";

// Expands the template lines into the output sections, filling their placeholders from the
// keyword table; the action word decides what is cleared first and where the lines go. A
// failure ends the call with whatever it changed so far still in place. `unfilled` is emptied,
// then receives the placeholders that got the removal marker. `memory` keeps what the call
// worked out about the template for the calls after it.
void Build(std::u16string_view cAction, const StringArray& Template, const Variant& bRetainFormat,
           KeywordTable& keywords, OutputStore& output, const Clock& clock, UnfilledLog& unfilled,
           BuildMemory& memory);

}  // namespace pelm::detail
