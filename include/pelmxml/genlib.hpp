#pragma once

#include <pelmxml/clock.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// Texts of pieces separated by a delimiter, such as the element path "JMF.Response.Item" (".")
// or the values "a|b|c" of a keyword ("|"). Pieces count from 1 and may be empty; an empty
// delimiter makes the whole text one piece. None of these fails but PieceCount.
namespace pelm::GenLib {

// The number of pieces: 0 for the empty text, otherwise one more than the delimiters in it.
// Error(Overflow) for 32767 delimiters or more.
PELMXML_API std::int16_t PieceCount(std::u16string_view cText, std::u16string_view cDelim);
// Piece nPiece; "" for an empty piece, for one past the last, and for nPiece 0 or less.
PELMXML_API String GetPiece(std::u16string_view cText, std::u16string_view cDelim,
                            std::int16_t nPiece);
// cText with piece nPiece replaced by cNewPiece; past the last piece, empty pieces are added
// before it. nPiece 0 or less gives cText unchanged.
PELMXML_API String SetPiece(std::u16string_view cText, std::u16string_view cDelim,
                            std::int16_t nPiece, std::u16string_view cNewPiece);
// cText without piece nPiece and the delimiter after it, and without one delimiter left at the
// end ("a.b.c" without piece 3 is "a.b"). cText unchanged for nPiece 0 or less or past the last.
PELMXML_API String RemovePiece(std::u16string_view cText, std::u16string_view cDelim,
                               std::int16_t nPiece);
// cText between two double quotes, as it is: nothing inside is escaped.
PELMXML_API String Quoted(std::u16string_view cText);

// The same on UTF-8 text: each converts its text, calls the 16-bit form and gives its text result
// as UTF-8. Malformed UTF-8 in an argument throws Error(Conversion) naming the argument.
PELMXML_API std::int16_t PieceCount(std::string_view cText, std::string_view cDelim);
PELMXML_API std::string GetPiece(std::string_view cText, std::string_view cDelim,
                                 std::int16_t nPiece);
PELMXML_API std::string SetPiece(std::string_view cText, std::string_view cDelim,
                                 std::int16_t nPiece, std::string_view cNewPiece);
PELMXML_API std::string RemovePiece(std::string_view cText, std::string_view cDelim,
                                    std::int16_t nPiece);
PELMXML_API std::string Quoted(std::string_view cText);

// vDate as local time written by the date pattern vDateFormat ("yyyy-mm-ddThh:mm:ss"), followed,
// when vZoneFormat ("hh:mm") is given too, by the zone's offset from UTC as ISO 8601 writes it
// ("+05:30"); without vDateFormat, vDate as a Date variant. The first form asks the host's time
// zone, the second takes `zone`. Error(Conversion) for a pattern that is not one of those two;
// Error(Overflow) when the zone's biases add up past 16 bits.
PELMXML_API Variant ZonedTimeStamp(const DateTime& vDate,
                                   const Variant& vDateFormat = Variant::Missing(),
                                   const Variant& vZoneFormat = Variant::Missing());
PELMXML_API Variant ZonedTimeStamp(const DateTime& vDate, const Variant& vDateFormat,
                                   const Variant& vZoneFormat, const TimeZoneInfo& zone);

}  // namespace pelm::GenLib
