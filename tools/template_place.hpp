#pragma once

#include <pelmxml/component.hpp>
#include <pelmxml/string_array.hpp>

#include <cstdint>

namespace pelmcli {

// Where in a template a Build went wrong, found from what the component shows afterwards: every
// template line but a section marker line adds exactly one message line, and the line that fails
// adds none.

// The template line that gives the n-th message line of its Build; 0 when the template gives fewer.
std::int32_t TemplateLineOfMessageLine(const pelm::StringArray& lines, std::int32_t n);

// The template line that a failed Build(action, lines) was expanding, or 0 when it failed before
// its first line (while storing the time stamp). `before` is the number of message lines the
// Build started from: the declaration line for an envelope, the message so far for a body.
// Builds again on the failed object to tell the two apart.
std::int32_t FailedTemplateLine(pelm::PELMXML& xml, const pelm::String& action,
                                const pelm::StringArray& lines, std::int32_t before);

}  // namespace pelmcli
