#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <string_view>

namespace pelm::GenLib {

PELMXML_API std::int16_t PieceCount(std::u16string_view cText, std::u16string_view cDelim);
PELMXML_API String GetPiece(std::u16string_view cText, std::u16string_view cDelim,
                            std::int16_t nPiece);
PELMXML_API String SetPiece(std::u16string_view cText, std::u16string_view cDelim,
                            std::int16_t nPiece, std::u16string_view cNewPiece);
PELMXML_API String RemovePiece(std::u16string_view cText, std::u16string_view cDelim,
                               std::int16_t nPiece);
PELMXML_API String Quoted(std::u16string_view cText);

// Text when vDateFormat is given, else a Date variant. The first form asks the host's time zone.
PELMXML_API Variant ZonedTimeStamp(const DateTime& vDate,
                                   const Variant& vDateFormat = Variant::Missing(),
                                   const Variant& vZoneFormat = Variant::Missing());
PELMXML_API Variant ZonedTimeStamp(const DateTime& vDate, const Variant& vDateFormat,
                                   const Variant& vZoneFormat, const TimeZoneInfo& zone);

}  // namespace pelm::GenLib
