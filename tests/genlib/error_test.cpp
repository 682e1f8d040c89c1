/*
 * Checks how an error is built up and read back: its kind fixes the status code, the constructor
 * may add a detail, and handlers add the place on the way out. The description is composed from
 * whatever is present, in a fixed order, while the context keeps the raw values as separate
 * fields.
 */
#include <pelmxml/error.hpp>

#include <gtest/gtest.h>

#include <string>

namespace pelm {
namespace {

TEST(Error, EachKindReachesTheClientAsItsAutomationStatus) {
  const struct {
    ErrorKind kind;
    Status status;
  } rows[] = {
      {ErrorKind::Overflow, static_cast<Status>(0x8002000A)},
      {ErrorKind::Index, static_cast<Status>(0x8002000B)},
      {ErrorKind::Conversion, static_cast<Status>(0x80020005)},
      {ErrorKind::InvalidArgument, static_cast<Status>(0x80070057)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    // Both constructors are tried, since the detail must not change the status and an error
    // without one still needs a non-empty description.
    for (const Error& error : {Error(row.kind), Error(row.kind, "detail")}) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_EQ(error.status(), row.status);
      EXPECT_NE(std::string(error.what()), "");
    }
    EXPECT_EQ(StatusOf(row.kind), row.status);
  }
}

TEST(Error, IsARuntimeErrorCarryingItsDetail) {
  try {
    throw Error(ErrorKind::Index, "slot 7");
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("slot 7"), std::string::npos) << e.what();
    return;
  }
  FAIL() << "not caught as std::runtime_error";
}

TEST(Error, NamesItsPlaceInOneLineAndKeepsThePlaceNearestTheFailure) {
  Error error(ErrorKind::Overflow, "more than 32767 characters");
  EXPECT_STREQ(error.what(), "Overflow: more than 32767 characters");
  error.AtTemplate(5, 32768);
  error.AtTemplate(9, 1);  // an outer handler knows less than the inner one did
  EXPECT_EQ(error.context().templateLine, 5);
  EXPECT_EQ(error.context().templatePosition, 32768);
  EXPECT_STREQ(error.what(),
               "Overflow: template line 5, position 32768: more than 32767 characters");
  EXPECT_EQ(error.detail(), "more than 32767 characters");
  EXPECT_EQ(error.description(), "Overflow");

  Error input(ErrorKind::Index);
  // The calls chain, and the text does not follow their order: the key is printed before the input
  // line although it is set last.
  input.AtInput(40000, 12).ForKey("JMF.ID");
  EXPECT_STREQ(input.what(),
               "Subscript out of range: key \"JMF.ID\", input line 40000, position 12");
  EXPECT_FALSE(input.context().byteOffset.has_value());
  EXPECT_FALSE(input.context().argument.has_value());

  // A key may hold any character; the description stays one line, the field keeps the key.
  Error key(ErrorKind::Overflow);
  // Newline, tab and the control byte come out as visible escapes, the last as the four characters
  // \x01, while the two UTF-8 bytes of the final letter pass through unchanged.
  key.ForKey("a\nb\tc\x01\xc3\xbc");
  EXPECT_STREQ(key.what(), "Overflow: key \"a\\nb\\tc\\x01\xc3\xbc\"");
  EXPECT_EQ(key.context().key, "a\nb\tc\x01\xc3\xbc");
}

}  // namespace
}  // namespace pelm
