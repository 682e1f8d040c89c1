#pragma once

#include "corpus.hpp"

#include <pelmxml/pelmxml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelm::bench {

inline constexpr int kMessages = 16;
inline constexpr int kLookups = 5;

// One received message and the Response IDs a client looks up in it, spread over the message.
struct SmallMessage {
  std::string utf8;
  std::array<std::string, kLookups> ids;
  std::array<Variant, kLookups> idValues;  // the same IDs as the component takes them
};

// kMessages generated messages of about `kilobytes` KB each, made once and kept.
const std::vector<SmallMessage>& Messages(std::size_t kilobytes);

inline const String kResponse = u"JMF.Response";
inline const String kDeviceInfo = u"JMF.Response.DeviceInfo";
inline const String kId = u"ID";
inline const String kDeviceStatus = u"DeviceStatus";

// The receive cycle of a client; `take` sees each lookup's status and the Response's range.
template <class Take>
void PelmReceive(PELMXML& xml, const SmallMessage& message, Take&& take) {
  xml.ClearInput();
  xml.AddInputBytes(message.utf8);
  xml.Parse();
  for (int k = 0; k < kLookups; ++k) {
    const std::int32_t node = xml.GetNodePointer(0, 0, 1, kResponse, kId, message.idValues[k]);
    std::int32_t begin = 0;
    std::int32_t end = 0;
    xml.GetNodeBegEnd(node, begin, end);
    take(k, xml.NodeValue(begin, end, 1, kDeviceInfo, kDeviceStatus), begin, end);
  }
}

}  // namespace pelm::bench
